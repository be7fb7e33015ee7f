#!/usr/bin/env bash
# Runs a flat-interface host on a copy of the example environment.
#
#   run-linux.sh EXAMPLES HOST...     HOST gets the library's help folder (as
#                                     Linux opens it, and as the library
#                                     names it) and the example's, after its
#                                     own arguments
set -euo pipefail

examples="${1:?usage: run-linux.sh EXAMPLES HOST...}"
shift
prefix="$(mktemp -d "${TMPDIR:-/tmp}/shelver-flat.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT

cp -r "$examples/prefix/." "$prefix/"
help="$prefix/drive_c/ProgramData/Microsoft/HTML Help/"
# The host copies the example's files into the folder itself.
mkdir -p "$prefix/example"
mv "$help"/* "$prefix/example/"
mkdir -p "$prefix/dosdevices"
ln -s ../drive_c "$prefix/dosdevices/c:"
# shellcheck disable=SC1003 # a Windows folder ends in a backslash
WINEPREFIX="$prefix" "$@" "$help" 'C:\ProgramData\Microsoft\HTML Help\' "$prefix/example/"
