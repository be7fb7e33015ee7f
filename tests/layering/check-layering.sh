#!/usr/bin/env bash
# Checks that only platform/ reaches the operating system: nothing in
# foundation/, markup/ or registrar/ includes a system header or calls a
# system function directly; everything goes through platform/Platform.h.
#
# Usage: check-layering.sh SOURCE_ROOT   (exit status 1 lists the offences)
set -u
root=${1:?usage: check-layering.sh SOURCE_ROOT}
status=0

headers='windows|winbase|winreg|winuser|shlobj|objbase|io|direct|unistd|fcntl|dirent|dlfcn|pthread|fstream|filesystem|sys/[A-Za-z0-9_/]+'
include_re="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]((${headers})\.h|(${headers}))[>\"]"
backend_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/(Backends\.h|posix/|win32/)'
# C and POSIX calls, not as members of some other object (Platform().X is fine).
posix_re='(^|[^A-Za-z0-9_.>:])(::)?(getenv|secure_getenv|setenv|putenv|fopen|freopen|fdopen|open|openat|creat|popen|system|dlopen|dlsym|opendir|stat|lstat|unlink|remove|rename|mkdir|flock|fcntl|getcwd|chdir)[[:space:]]*\('
# Win32 calls by their real names (the seam's names carry no A/W suffix).
win32_re='(^|[^A-Za-z0-9_.>:])(::)?(CreateFile[AW]|DeleteFile[AW]|CopyFile[AW]|MoveFileEx?[AW]|ReplaceFile[AW]|GetFileSize|ReadFile|WriteFile|CloseHandle|GlobalAlloc|GlobalFree|LocalFree|GetLastError|FormatMessage[AW]|GetVersion|GetVersionEx[AW]|GetWindowsDirectory[AW]|LoadLibrary[AW]?|GetProcAddress|FreeLibrary|SHGetSpecialFolderPath[AW]|CoCreateGuid|StringFromGUID2|Reg(OpenKey|OpenKeyEx|CreateKeyEx|QueryInfoKey|EnumValue|EnumKey|QueryValue|QueryValueEx|SetValueEx|DeleteValue|DeleteKey|CloseKey|ConnectRegistry)[AW]?|HeapCreate|HeapAlloc|HeapFree|HeapDestroy|OutputDebugString[AW]|GetProcessHeap)[[:space:]]*\('

found_any=0
for area in foundation markup registrar; do
  [ -d "$root/$area" ] || continue
  while IFS= read -r -d '' file; do
    found_any=1
    # Comments may name the calls they stand in for; drop them first.
    stripped=$(sed -e 's://.*$::' -e 's:/\*.*\*/::g' "$file")
    # Texts may name them too (debug lines); calls are looked for without them.
    code=$(printf '%s\n' "$stripped" | sed -E 's/"([^"\\]|\\.)*"/""/g')
    check() {
      local what=$1 re=$2 text=$3 hits
      hits=$(printf '%s\n' "$text" | grep -nE "$re" | grep -vE '^[0-9]+:[[:space:]]*\*')
      if [ -n "$hits" ]; then
        printf '%s: %s:\n%s\n' "${file#"$root"/}" "$what" "$hits"
        status=1
      fi
    }
    check "system header" "$include_re" "$stripped"
    check "names a platform backend" "$backend_re" "$stripped"
    check "calls the C library or POSIX directly" "$posix_re" "$code"
    check "calls Win32 directly" "$win32_re" "$code"
  done < <(find "$root/$area" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.inl' \) -print0)
done
if [ "$found_any" = 0 ]; then
  echo "no sources under $root/{foundation,markup,registrar}" >&2
  exit 2
fi
exit $status
