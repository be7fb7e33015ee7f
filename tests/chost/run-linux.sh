#!/usr/bin/env bash
# Runs the C host against the Linux library on a scratch Wine prefix.
#
#   run-linux.sh CHOST LIBRARY
#
# The prefix holds only what the library looks at: drive C, the machine's
# Windows version and common application-data folder in system.reg. The
# host writes its own help files into the HTML Help folder and removes them.
set -euo pipefail

chost="${1:?usage: run-linux.sh CHOST LIBRARY}"
library="${2:?usage: run-linux.sh CHOST LIBRARY}"

prefix="$(mktemp -d "${TMPDIR:-/tmp}/shelver-chost.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT

mkdir -p "$prefix/drive_c/ProgramData/Microsoft/HTML Help" "$prefix/drive_c/windows/Help" \
  "$prefix/dosdevices"
ln -s ../drive_c "$prefix/dosdevices/c:"
cat >"$prefix/system.reg" <<'REG'
WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\Machine

#arch=win64

[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1700000000
#time=1da1a2b3c4d5e6f
"Common AppData"="C:\\ProgramData"

[Software\\Microsoft\\Windows NT\\CurrentVersion] 1700000000
#time=1da1a2b3c4d5e6f
"CurrentVersion"="6.1"
REG

help="$prefix/drive_c/ProgramData/Microsoft/HTML Help/"
# shellcheck disable=SC1003 # a Windows folder ends in a backslash
WINEPREFIX="$prefix" "$chost" "$library" "$help" 'C:\ProgramData\Microsoft\HTML Help\'
# Nothing of the host's may stay behind.
leftovers="$(find "$help" -type f)"
if [[ -n "$leftovers" ]]; then
  echo "FAILED: files left in the help folder:"
  echo "$leftovers"
  exit 1
fi
