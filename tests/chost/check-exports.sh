#!/usr/bin/env bash
# Checks the export table of the built library.
#
#   check-exports.sh linux NM LIBRARY      only HelpRegistrarOrdinal is exported
#   check-exports.sh windows OBJDUMP DLL   ordinals 1 to 20, and no names
set -euo pipefail

kind="${1:?usage: check-exports.sh linux|windows TOOL LIBRARY}"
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
windows)
  table="$("$tool" -p "$library")"
  base="$(sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\).*/\1/p' <<<"$table")"
  entries="$(sed -n 's/^[[:space:]]*Export Address Table[^0-9a-fA-F]*\([0-9a-fA-F]*\).*/\1/p' <<<"$table")"
  names="$(sed -n 's/^[[:space:]]*\[Name Pointer\/Ordinal\] Table[^0-9a-fA-F]*\([0-9a-fA-F]*\).*/\1/p' <<<"$table")"
  echo "ordinal base: $base, address table entries: 0x$entries, names: 0x$names"
  [[ "$base" == "1" ]] || fail "ordinal base is not 1"
  [[ "$((16#$entries))" == 20 ]] || fail "the export table does not hold 20 entries"
  [[ "$((16#${names:-0}))" == 0 ]] || fail "the export table holds names"
  ;;
*)
  fail "unknown kind $kind"
  ;;
esac
echo "exports ok"
