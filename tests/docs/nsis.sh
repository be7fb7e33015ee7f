#!/usr/bin/env bash
# Builds an NSIS script of tests/docs (the pages' NSIS examples) with
# makensis against the build: its plug-ins, the tree's Shelver.nsh, and
# shelver.dll for the raw System-plug-in form. makensis refuses a plug-in function the plug-in does
# not export and a line NSIS cannot read; the set-up program itself is not
# run here (the NSIS suites run the example set-up programs under Wine).
#
#   nsis.sh MAKENSIS SCRIPT PLUGINS_DIR SHELVER_DLL
set -euo pipefail

makensis="${1:?usage: nsis.sh MAKENSIS SCRIPT PLUGINS_DIR SHELVER_DLL}"
script="${2:?}"
plugins="${3:?}"
dll="${4:?}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/shelver-doc-nsis.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
include="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../installers/nsis" && pwd)"

if ! "$makensis" -V2 -WX "-DSHELVER_PLUGINS=$plugins" "-DSHELVER_DLL=$dll" "-DSHELVER_INCLUDE=$include" \
  "-DOUT=$scratch/example.exe" "$script" >"$scratch/log" 2>&1; then
  cat "$scratch/log"
  echo "FAILED: makensis $(basename "$script")"
  exit 1
fi
[[ -s "$scratch/example.exe" ]] || { echo "FAILED: makensis wrote no set-up program"; exit 1; }
echo "$(basename "$script"): built"
