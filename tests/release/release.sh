#!/usr/bin/env bash
# The release end to end: scripts/release makes dist/, then
#   1. the zip's layout, and the version resource of every PE file in it;
#   2. the Debian packages installed with dpkg: the command, its manual page,
#      pkg-config, and a C program built against them that installs a title
#      into a copy of the example environment; lintian finds no errors;
#   3. from the unpacked zip alone: an NSIS set-up program using Shelver.nsh
#      (x86-unicode and amd64-unicode) and the WiX example package (x64 and
#      x86) install and uninstall a title under Wine, the help files byte
#      for byte as before afterwards (checked with the packaged command);
#   4. the packages purged leave none of their files behind;
#   5. scripts/release --clean (every release build folder made anew) gives
#      the same SHA256SUMS.
#
#   release.sh          all of it (as root: dpkg)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
server=/usr/lib/wine/wineserver
export WINEDEBUG=-all

scratch="$(mktemp -d "${TMPDIR:-/tmp}/shelver-release.XXXXXX")"
PACKAGES=(shelver libshelver-dev libshelver0)
installed=0
cleanup() {
  local prefix
  for prefix in "$scratch"/prefix-* "$scratch"/wine-*; do
    [[ -d "$prefix" ]] && { WINEPREFIX="$prefix" "$server" -k 2>/dev/null || true; }
  done
  ((installed)) && dpkg -P "${PACKAGES[@]}" >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAILED (release): $*"
  exit 1
}
step() { printf -- '--- release: %s\n' "$*"; }

[[ "$(id -u)" == 0 ]] || fail "installing the Debian packages needs root"
for package in "${PACKAGES[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    fail "$package is installed already; this test installs and purges it"
  fi
done

# shellcheck source=tests/wine/prefix.sh
source "$root/tests/wine/prefix.sh"

# The Wine prefixes take a while: they are made while the release builds.
make_prefix() { # dir, WINEARCH, loader
  WINEPREFIX="$1" WINEARCH="$2" WINEDLLOVERRIDES="mscoree=;mshtml=" \
    setarch "$(uname -m)" --addr-no-randomize "$3" wineboot -i >/dev/null 2>&1 &&
    WINEPREFIX="$1" "$server" -w
}
make_prefix "$scratch/prefix-x64" win64 /usr/lib/wine/wine64 &
pid64=$!
make_prefix "$scratch/prefix-x86" win32 /usr/lib/wine/wine &
pid86=$!

step "scripts/release"
"$root/scripts/release" >"$scratch/release-1.log" 2>&1 ||
  fail "scripts/release: $(tail -n 30 "$scratch/release-1.log")"
version="$(sed -n 's/^project(shelver VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
dist="$root/dist"
cp "$dist/SHA256SUMS" "$scratch/SHA256SUMS-1"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match dist/"

# --- 1. The zip ---------------------------------------------------------------------
step "the zip's layout and version resources"
zip="$dist/shelver-$version-windows.zip"
top="shelver-$version-windows"
unz="$scratch/unzipped"
mkdir -p "$unz"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$unz"
[[ "$(ls "$unz")" == "$top" ]] || fail "the zip does not hold one folder $top: $(ls "$unz")"
unz="$unz/$top"
expected=(LICENSE CHANGELOG.md include/shelver/HelpRegistrar.h include/shelver/ShelverApi.h
  nsis/Include/Shelver.nsh nsis/Plugins/x86-ansi/ShelverNsis.dll
  nsis/Plugins/x86-unicode/ShelverNsis.dll nsis/Plugins/amd64-unicode/ShelverNsis.dll
  nsis/Examples/gadget-kit.nsh nsis/Examples/gadget-kit-x64.nsi nsis/Examples/gadgets.chm
  wix/sprocket-help.wxs wix/Shelver.wxi wix/build.sh wix/sprockets.chm
  inno/shelver-example.iss inno/Shelver.isi
  doc/nsis.md doc/release.md doc/shelver.1)
for arch in x64 x86; do
  for file in shelver.dll shelver.exe shelverapi.dll shelverapi.dll.a shelverapi.lib ShelverCA.dll; do
    expected+=("$arch/$file")
  done
done
for file in "${expected[@]}"; do
  [[ -f "$unz/$file" ]] || fail "the zip has no $file"
done
for header in "$root"/include/shelver/*.h; do
  cmp -s "$header" "$unz/include/shelver/${header##*/}" ||
    fail "the zip's ${header##*/} is not the tree's"
done
# The Inno Setup example finds its include in the zip's inno/ folder.
python3 "$root/tests/flat/check_inno.py" "$unz/inno/shelver-example.iss" \
  "$root/registrar/flat/shelverapi.def" >/dev/null ||
  fail "the zip's inno/shelver-example.iss does not read its declarations from inno/Shelver.isi"
# Nothing of a build folder: no test programs, no CMake files.
if stray="$(cd "$unz" && find . -name '*.cmake' -o -name 'CMakeCache.txt' -o -name '*Test*.exe' |
  grep .)"; then
  fail "the zip holds build files: $stray"
fi
# The import libraries: each architecture's, naming the flat API's DLL.
for arch in x64 x86; do
  machine="pe-x86-64"
  [[ "$arch" == x86 ]] && machine="pe-i386"
  for lib in shelverapi.dll.a shelverapi.lib; do
    formats="$(objdump -f "$unz/$arch/$lib" 2>/dev/null | sed -n 's/.*file format //p' | sort -u)"
    [[ "$formats" == "$machine" ]] || fail "$arch/$lib is not a $machine import library: $formats"
    grep -qx 'shelverapi.dll' <<<"$(strings "$unz/$arch/$lib")" ||
      fail "$arch/$lib does not name shelverapi.dll"
  done
done

pe_version="$scratch/pe_version"
g++ -std=c++17 -O1 -o "$pe_version" "$root/tests/version/PeVersion.cpp" ||
  fail "building the version reader"
binary_version="$version"
while [[ "$(tr -cd . <<<"$binary_version" | wc -c)" -lt 3 ]]; do binary_version+=".0"; done
while IFS= read -r -d '' pe; do
  name="${pe##*/}"
  "$pe_version" "$pe" FILEVERSION="$binary_version" PRODUCTVERSION="$binary_version" \
    FileVersion="$version" ProductVersion="$version" OriginalFilename="$name" \
    InternalName="${name%.*}" ProductName=shelver "CompanyName=the shelver developers" \
    >"$scratch/pe.out" 2>&1 || fail "${pe#"$unz"/}: $(cat "$scratch/pe.out")"
  # The link time is not in the header: the bytes depend on the source only.
  stamp="$(objdump -p "$pe" | awk -F '\t+' '$1 == "Time/Date" { print $2 }')"
  [[ "$stamp" == "Thu Jan  1 00:00:00 1970" ]] || fail "${pe#"$unz"/} carries a link time: $stamp"
done < <(find "$unz" \( -name '*.dll' -o -name '*.exe' \) -print0)

# --- 2. The Debian packages ---------------------------------------------------------
step "lintian"
lintian "$dist"/*.deb >"$scratch/lintian.txt" 2>&1 || true
if grep '^E: ' "$scratch/lintian.txt"; then
  fail "lintian reports errors"
fi

step "dpkg -i of the three packages"
debs=()
for package in "${PACKAGES[@]}"; do
  debs+=("$dist/${package}_${version}_$(dpkg --print-architecture).deb")
done
installed=1
dpkg -i "${debs[@]}" >"$scratch/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$scratch/dpkg.log")"
for package in "${PACKAGES[@]}"; do
  dpkg -L "$package" | while IFS= read -r path; do [[ -f "$path" || -L "$path" ]] && echo "$path"; done
done >"$scratch/package-files"
[[ -s "$scratch/package-files" ]] || fail "the packages list no files"

[[ "$(/usr/bin/shelver --version)" == *"$version"* ]] ||
  fail "shelver --version says $(/usr/bin/shelver --version)"
man -w shelver >/dev/null || fail "man -w shelver finds no manual page"
[[ "$(pkg-config --modversion shelver)" == "$version" ]] ||
  fail "pkg-config --modversion shelver says $(pkg-config --modversion shelver)"
[[ -f /usr/share/bash-completion/completions/shelver && -f /usr/share/zsh/site-functions/_shelver ]] ||
  fail "the completions are not installed"

step "a C program built with pkg-config against the packages"
cat >"$scratch/host.c" <<'EOF'
/* Installs one title into the machine of its first argument. */
#include <shelver/ShelverApi.h>
#include <stdio.h>
#include <stdlib.h>

static void print_line(const char *line, void *data) {
  (void)data;
  puts(line);
}

int main(void) {
  char message[512] = "";
  int code = 0;
  if (ShelverApiVersion() != SHELVER_API_VERSION) {
    fprintf(stderr, "API version %d\n", ShelverApiVersion());
    return 1;
  }
  ShelverSetMessageCallbackA(print_line, NULL);
  if (ShelverInstallA("Gadget Kit\\Reference", "C:\\Gadget Kit\\gadgets.chm",
                       "C:\\Gadget Kit\\gadgets.chi", "{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}",
                       NULL, 1, -1, 0, 0, 0, NULL, 0, NULL, NULL) != SHELVER_OK) {
    ShelverGetLastFailureA(&code, message, (int)sizeof message, NULL);
    fprintf(stderr, "install failed (%d): %s\n", code, message);
    return 1;
  }
  return 0;
}
EOF
# shellcheck disable=SC2046 # pkg-config's words
gcc -std=c99 -Wall -Wextra -Werror -o "$scratch/host" "$scratch/host.c" \
  $(pkg-config --cflags --libs shelver) >"$scratch/cc.log" 2>&1 ||
  fail "building the C program: $(cat "$scratch/cc.log")"
cp -R "$root/examples/prefix" "$scratch/c-machine"
mkdir -p "$scratch/c-machine/drive_c/Gadget Kit"
cp "$unz"/nsis/Examples/gadgets.ch? "$scratch/c-machine/drive_c/Gadget Kit/"
WINEPREFIX="$scratch/c-machine" "$scratch/host" >"$scratch/host.out" 2>&1 ||
  fail "the C program: $(cat "$scratch/host.out")"
/usr/bin/shelver --prefix "$scratch/c-machine" --quiet check \
  --key '{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}' ||
  fail "the C program's install is not in hhcolreg.dat: $(cat "$scratch/host.out")"

# --- 3. The set-up programs, from the unpacked zip ------------------------------------
wait "$pid64" || fail "making the 64-bit Wine prefix"
wait "$pid86" || fail "making the 32-bit Wine prefix"
HELP="drive_c/ProgramData/Microsoft/HTML Help"

# A machine of its own with the example help environment, and its help
# folder as it was.
new_machine() { # name, template prefix, loader
  own_prefix "$2" "$scratch/wine-$1"
  example_help_environment "$root/examples/prefix" "$scratch/wine-$1" "$3" "$server"
  cp -R "$scratch/wine-$1/$HELP" "$scratch/help-before-$1"
}
run_wine() { # prefix, loader, program and arguments...: its status once the prefix is idle
  local prefix="$1" loader="$2" rc=0
  shift 2
  WINEPREFIX="$prefix" setarch "$(uname -m)" --addr-no-randomize "$loader" "$@" \
    >/dev/null 2>&1 || rc=$?
  WINEPREFIX="$prefix" "$server" -w
  return "$rc"
}
registered() { # prefix, key, contents: the title in hhcolreg.dat and in the .col file
  local found
  /usr/bin/shelver --prefix "$1" --quiet check --key "$2" || return 1
  found="$(/usr/bin/shelver --prefix "$1" check --contents "$3" --key "$2" || true)"
  grep -qx 'level: 3' <<<"$found" && grep -qxF "key: $2" <<<"$found"
}
as_before() { # what, machine name
  diff -r "$scratch/help-before-$2" "$scratch/wine-$2/$HELP" >"$scratch/help.diff" ||
    fail "$1: the help files are not byte for byte as before: $(cat "$scratch/help.diff")"
}

# An NSIS script of a set-up author's: the header, the macros, the plug-in
# found through the header beside nsis/Plugins, the help files from
# nsis/Examples. Built twice: the installer and the uninstaller, each
# appending its macros' results to C:\results.txt.
cat >"$scratch/author.nsi" <<'EOF'
Target ${TARGET}
!include LogicLib.nsh
!include Shelver.nsh
Name "Gadget Kit help"
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall silent
!define KEY "{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}"
!define CONTENTS "Gadget Kit\Reference"

Function Note ; text
  Exch $R9
  FileOpen $R8 "C:\results.txt" a
  FileSeek $R8 0 END
  FileWrite $R8 "$R9$\r$\n"
  FileClose $R8
  Pop $R9
FunctionEnd

Section
!if ${ACTION} == install
  SetOutPath "C:\Gadget Kit"
  File "${EXAMPLES}\gadgets.chm"
  File "${EXAMPLES}\gadgets.chi"
  ${ShelverInstall} "" "${CONTENTS}" "C:\Gadget Kit\gadgets.chm" "C:\Gadget Kit\gadgets.chi" \
    "${KEY}" $0
  Push "install: $0"
  Call Note
  ${ShelverCheckCOL} "" "${CONTENTS}" "${KEY}" $0 $1 $2
  Push "checkcol: $0 $1 $2"
  Call Note
  ${ShelverInstall} "/collection 99" "${CONTENTS}" "C:\Gadget Kit\gadgets.chm" \
    "C:\Gadget Kit\gadgets.chi" "${KEY}" $0
  Push "collection 99: $0"
  Call Note
!else
  ${ShelverRemove} "" "${CONTENTS}" "${KEY}" $0
  Push "remove: $0"
  Call Note
  ${ShelverCheckDocCompilation} "" "${KEY}" $0
  Push "check: $0"
  Call Note
!endif
SectionEnd
EOF
KEY='{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}'
CONTENTS='Gadget Kit\Reference'
nsis_author() { # NSIS target, template prefix, loader
  local target="$1" action
  step "nsis $target: a script using Shelver.nsh, from the zip alone"
  new_machine "nsis-$target" "$2" "$3"
  for action in install remove; do
    makensis -V2 -DTARGET="$target" -DACTION="$action" -DOUTFILE="$scratch/$target-$action.exe" \
      -DEXAMPLES="$unz/nsis/Examples" "-X!addincludedir $unz/nsis/Include" "$scratch/author.nsi" \
      >"$scratch/makensis.out" 2>&1 || fail "makensis ($target $action): $(cat "$scratch/makensis.out")"
  done
  local machine="$scratch/wine-nsis-$target"
  run_wine "$machine" "$3" "$scratch/$target-install.exe" ||
    fail "nsis $target: the installer failed"
  registered "$machine" "$KEY" "$CONTENTS" || fail "nsis $target: the title is not registered"
  run_wine "$machine" "$3" "$scratch/$target-remove.exe" || fail "nsis $target: the uninstaller failed"
  as_before "nsis $target: after the uninstall" "nsis-$target"
  tr -d '\r' <"$machine/drive_c/results.txt" >"$scratch/results.txt"
  # After "error" the variable holds the one line below it: the reason.
  printf '%s\n' "install: ok" "checkcol: ok 3 $KEY" \
    "collection 99: Collection 99 is not in the collection registry." "remove: ok" \
    "check: No title with this unique key is registered." >"$scratch/results.expected"
  diff "$scratch/results.expected" "$scratch/results.txt" ||
    fail "nsis $target: the macros' results are not the plug-in's"
}
nsis_author x86-unicode "$scratch/prefix-x86" /usr/lib/wine/wine
nsis_author amd64-unicode "$scratch/prefix-x64" /usr/lib/wine/wine64

# The WiX example package, built from wix/ with the zip's ShelverCA.dll.
msi_example() { # x64|x86, template prefix, loader
  local arch="$1" machine="$scratch/wine-msi-$1"
  step "msi $arch: the WiX example from the zip"
  bash "$unz/wix/build.sh" --arch "$arch" --ca "$unz/$arch/ShelverCA.dll" \
    --out "$scratch/sprocket-$arch.msi" >"$scratch/wixl.out" 2>&1 ||
    fail "building the WiX example ($arch): $(cat "$scratch/wixl.out")"
  new_machine "msi-$arch" "$2" "$3"
  cp "$scratch/sprocket-$arch.msi" "$machine/drive_c/sprocket-help.msi"
  run_wine "$machine" "$3" msiexec /i 'C:\sprocket-help.msi' /qn ||
    fail "msi $arch: msiexec /i failed"
  registered "$machine" '{7C533CCA-A3E9-4811-9A74-9A4CFE3C7634}' 'Sprocket SDK\Reference' ||
    fail "msi $arch: the title is not registered"
  run_wine "$machine" "$3" msiexec /x 'C:\sprocket-help.msi' /qn ||
    fail "msi $arch: msiexec /x failed"
  as_before "msi $arch: after the uninstall" "msi-$arch"
}
msi_example x64 "$scratch/prefix-x64" /usr/lib/wine/wine64
msi_example x86 "$scratch/prefix-x86" /usr/lib/wine/wine

# --- 4. Purged, nothing left --------------------------------------------------------
step "dpkg -P"
dpkg -P "${PACKAGES[@]}" >"$scratch/dpkg.log" 2>&1 || fail "dpkg -P: $(cat "$scratch/dpkg.log")"
installed=0
while IFS= read -r path; do
  [[ ! -e "$path" && ! -L "$path" ]] || fail "dpkg -P left $path"
done <"$scratch/package-files"
for package in "${PACKAGES[@]}"; do
  ! dpkg-query -W "$package" >/dev/null 2>&1 || fail "dpkg still knows $package"
done

# --- 5. Reproducible ----------------------------------------------------------------
step "scripts/release --clean: the same bytes"
"$root/scripts/release" --clean >"$scratch/release-2.log" 2>&1 ||
  fail "the second scripts/release: $(tail -n 30 "$scratch/release-2.log")"
diff "$scratch/SHA256SUMS-1" "$dist/SHA256SUMS" ||
  fail "the second release differs from the first"

echo "release: dist/ made twice with the same bytes; zip, packages and set-up programs work"
