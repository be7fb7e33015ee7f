#!/usr/bin/env bash
# Runs doc/library.md's C host (examples/hosts/install_title.c) under Wine
# on a copy of the example machine, beside the built shelver.dll, and checks
# that the title it installs is in hhcolreg.dat and in the default
# collection's .col file afterwards.
#
#   run-install-title.sh PROGRAM SHELVER_DLL EXAMPLES
set -euo pipefail

program="${1:?usage: run-install-title.sh PROGRAM SHELVER_DLL EXAMPLES}"
dll="${2:?}"
examples="${3:?}"
key='{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}'
scratch="$(mktemp -d "${TMPDIR:-/tmp}/shelver-doc-c.XXXXXX")"
export WINEDEBUG=-all WINEPREFIX="$scratch/machine" WINEARCH=win64
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

cp -r "$examples/prefix" "$WINEPREFIX"
mkdir "$scratch/bin"
cp "$program" "$dll" "$scratch/bin/"
cd "$scratch/bin"
if ! /usr/lib/wine/wine64 "./$(basename "$program")" >"$scratch/out" 2>&1; then
  cat "$scratch/out"
  echo "FAILED: the example did not install the title"
  exit 1
fi
help="$WINEPREFIX/drive_c/ProgramData/Microsoft/HTML Help"
for file in hhcolreg.dat MSDNTOOLS.col; do
  if ! grep -qF "$key" "$help/$file"; then
    cat "$scratch/out"
    echo "FAILED: $file does not hold $key"
    exit 1
  fi
done
echo "install_title: the title is registered"
