#!/usr/bin/env bash
# Checks that only platform/ and the command's library loader
# (host/Loader*.cpp) reach the operating system: nothing else in
# foundation/, markup/, registrar/ or host/ includes a system header, names
# a platform backend or calls a system function directly; everything goes
# through the seam's interface in platform/. Includes are rooted at the
# tree ("folder/File.h"): one that climbs with "../" would step around the
# floors the build enforces, so it is an offence too.
#
# installers/ is not checked: its plug-ins live inside Windows programs and
# speak Win32 by those programs' contract (windows.h types at every entry).
#
# Usage: check-layering.sh SOURCE_ROOT   (exit status 1 lists the offences)
set -u
root=${1:?usage: check-layering.sh SOURCE_ROOT}
status=0

headers='windows|winbase|winreg|winuser|winnls|shlobj|shlwapi|objbase|commctrl|msi|msiquery|io|direct|process|conio|unistd|fcntl|dirent|dlfcn|pthread|semaphore|spawn|poll|termios|signal|langinfo|iconv|fstream|filesystem|sys/[A-Za-z0-9_/]+'
include_re="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]((${headers})\.h|(${headers}))[>\"]"
backend_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/(Backends\.h|posix/|win32/|common/)'
climb_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"(\.\./|[^"]*/\.\./)'
# C and POSIX calls, not as members of some other object (Platform().X is
# fine); the C library's own names also with std:: before them.
posix_re='(^|[^A-Za-z0-9_.>:])(::)?(getenv|secure_getenv|setenv|unsetenv|putenv|fopen|freopen|fdopen|open|openat|creat|popen|system|dlopen|dlsym|dlclose|opendir|readdir|stat|lstat|fstat|unlink|remove|rename|mkdir|rmdir|flock|fcntl|getcwd|chdir|access|realpath|readlink|symlink|chmod|mkstemp|tmpfile|tmpnam|read|write|close|lseek|fsync|mmap|munmap|getpid|fork|execv|execvp|execve|waitpid|kill|signal|sigaction|setlocale|nl_langinfo|iconv_open|isatty|_isatty|fileno|_fileno|setmode|_setmode|clock_gettime|gettimeofday|nanosleep|usleep|sleep)[[:space:]]*\('
std_re='(^|[^A-Za-z0-9_.>:])std::(getenv|fopen|freopen|system|rename|tmpfile|tmpnam|setlocale|signal)[[:space:]]*\('
# Win32 calls by their real names (the seam's names carry no A/W suffix).
win32_re='(^|[^A-Za-z0-9_.>:])(::)?(CreateFile[AW]|DeleteFile[AW]|CopyFile[AW]|MoveFileEx?[AW]|ReplaceFile[AW]|GetFileSize|ReadFile|WriteFile|CloseHandle|GlobalAlloc|GlobalFree|LocalFree|GetLastError|FormatMessage[AW]|GetVersion|GetVersionEx[AW]|GetWindowsDirectory[AW]|LoadLibrary[AW]?|GetProcAddress|FreeLibrary|SHGetSpecialFolderPath[AW]|CoCreateGuid|StringFromGUID2|Reg(OpenKey|OpenKeyEx|CreateKeyEx|QueryInfoKey|EnumValue|EnumKey|QueryValue|QueryValueEx|SetValueEx|DeleteValue|DeleteKey|CloseKey|ConnectRegistry)[AW]?|HeapCreate|HeapAlloc|HeapFree|HeapDestroy|OutputDebugString[AW]|GetProcessHeap|(Get|Set)EnvironmentVariable[AW]|MultiByteToWideChar|WideCharToMultiByte|CreateMutex(Ex)?[AW]|OpenMutex[AW]|ReleaseMutex|WaitForSingleObject|LockFileEx|UnlockFileEx|FindFirstFile(Ex)?[AW]|FindNextFile[AW]|FindClose|GetFileAttributes(Ex)?[AW]|CreateDirectory[AW]|RemoveDirectory[AW]|GetTempPath[AW]|GetModuleFileName[AW]|GetModuleHandle(Ex)?[AW]|GetSystemTimeAsFileTime|GetTickCount(64)?|Sleep|GetCurrentProcessId|MessageBox[AW]|SendMessage[AW]|GetACP|SetFilePointer(Ex)?|FlushFileBuffers|SetEndOfFile|GetFileInformationByHandle|GetFileTime)[[:space:]]*\('

found_any=0
for area in foundation markup registrar host; do
  [ -d "$root/$area" ] || continue
  while IFS= read -r -d '' file; do
    # The command's library loader binds the library itself, as any host.
    case "${file#"$root"/}" in host/Loader*.cpp) continue ;; esac
    found_any=1
    # Comments may name the calls they stand in for; drop them first.
    stripped=$(sed -e 's://.*$::' -e 's:/\*.*\*/::g' "$file")
    # Texts may name them too (debug lines); calls are looked for without them.
    code=$(printf '%s\n' "$stripped" | sed -E 's/"([^"\\]|\\.)*"/""/g')
    # A declaration of a function of our own may share a system call's name
    # (a member ReadFile): its name after a return type is not a call.
    code=$(printf '%s\n' "$code" | sed -E 's/(^|[^A-Za-z0-9_])(bool|void|int|unsigned|size_t|uint32_t|auto)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\(/\1\2 (/g')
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
    check "climbs out of the tree's include root" "$climb_re" "$stripped"
    check "calls the C library or POSIX directly" "$posix_re" "$code"
    check "calls the C library directly" "$std_re" "$code"
    check "calls Win32 directly" "$win32_re" "$code"
  done < <(find "$root/$area" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.inl' \) -print0)
done
if [ "$found_any" = 0 ]; then
  echo "no sources under $root/{foundation,markup,registrar,host}" >&2
  exit 2
fi
exit $status
