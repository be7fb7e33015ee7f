#!/usr/bin/env bash
# Runs an example host on a copy of the example environment, and checks
# that it left hhcolreg.dat and the .col files as they were (the examples
# register a title, check it and remove it again).
#
#   run-example.sh EXAMPLES COMMAND...
set -euo pipefail

examples="${1:?usage: run-example.sh EXAMPLES COMMAND...}"
shift
prefix="$(mktemp -d "${TMPDIR:-/tmp}/shelver-example.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT

cp -r "$examples/prefix/." "$prefix/"
mkdir -p "$prefix/dosdevices"
ln -s ../drive_c "$prefix/dosdevices/c:"
WINEPREFIX="$prefix" "$@"
help="drive_c/ProgramData/Microsoft/HTML Help"
for file in hhcolreg.dat MSDNEX.col MSDNTOOLS.col; do
  if ! cmp -s "$examples/prefix/$help/$file" "$prefix/$help/$file"; then
    echo "FAILED: $file changed"
    diff "$examples/prefix/$help/$file" "$prefix/$help/$file" || true
    exit 1
  fi
done
echo "example ok: the files are as they were"
