#!/usr/bin/env bash
# Checks the dynamic symbols of the built Linux library (the DLL's export
# table is checked by tests/wine/CheckExports.cmake).
#
#   check-exports.sh linux NM LIBRARY      only HelpRegistrarOrdinal is exported
set -euo pipefail

kind="${1:?usage: check-exports.sh linux NM LIBRARY}"
tool="${2:?}"
library="${3:?}"

fail() {
  echo "FAILED: $*"
  exit 1
}

case "$kind" in
linux)
  symbols="$("$tool" -D --defined-only "$library" | awk '{print $3}' | sort)"
  echo "defined dynamic symbols: $symbols"
  [[ "$symbols" == "HelpRegistrarOrdinal" ]] || fail "expected HelpRegistrarOrdinal alone"
  ;;
*)
  fail "unknown kind $kind"
  ;;
esac
echo "exports ok"
