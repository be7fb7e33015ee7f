#!/usr/bin/env bash
# Checks the dynamic symbols of the built Linux library (the DLL's export
# table is checked by tests/wine/CheckExports.cmake).
#
#   check-exports.sh linux NM LIBRARY [HEADER]
#       only HelpRegistrarOrdinal is exported, and with HEADER (the flat
#       interface's ShelverApi.h) the functions it declares
set -euo pipefail

kind="${1:?usage: check-exports.sh linux NM LIBRARY}"
tool="${2:?}"
library="${3:?}"
header="${4:-}"

fail() {
  echo "FAILED: $*"
  exit 1
}

case "$kind" in
linux)
  symbols="$("$tool" -D --defined-only "$library" | awk '{print $3}' | sort)"
  echo "defined dynamic symbols: $symbols"
  expected="HelpRegistrarOrdinal"
  if [[ -n "$header" ]]; then
    expected="$( (
      echo HelpRegistrarOrdinal
      tr '\n' ' ' <"$header" | grep -o 'SHELVERAPI *Shelver[A-Za-z]*(' |
        sed 's/SHELVERAPI *//; s/($//'
    ) | sort)"
  fi
  [[ "$symbols" == "$expected" ]] || fail "expected: $expected"
  ;;
*)
  fail "unknown kind $kind"
  ;;
esac
echo "exports ok"
