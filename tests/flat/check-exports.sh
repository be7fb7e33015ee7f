#!/usr/bin/env bash
# Checks that a library exports exactly the flat interface's names (those
# of include/shelver/ShelverApi.h, which shelverapi.def must list too).
#
#   check-exports.sh dll OBJDUMP DLL HEADER DEF       the DLL: these names only
#   check-exports.sh so NM LIBRARY HEADER DEF         libshelver: these and
#                                                     HelpRegistrarOrdinal
set -euo pipefail

kind="${1:?usage: check-exports.sh dll|so TOOL LIBRARY HEADER DEF}"
tool="${2:?}"
library="${3:?}"
header="${4:?}"
def="${5:?}"

fail() {
  echo "FAILED: $*"
  exit 1
}

documented="$(tr '\n' ' ' <"$header" | grep -o 'SHELVERAPI *Shelver[A-Za-z]*(' |
        sed 's/SHELVERAPI *//; s/($//' | sort)"
listed="$(sed -n 's/^  \(Shelver[A-Za-z]*\)@[0-9]*$/\1/p' "$def" | sort)"
[[ -n "$documented" ]] || fail "no functions found in $header"
[[ "$documented" == "$listed" ]] || fail "the .def does not list the header's names:
$(diff <(echo "$documented") <(echo "$listed"))"

case "$kind" in
dll)
  # The rows of the export table's names: "[   n] Name".
  exported="$("$tool" -p "$library" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^\s*\[ *[0-9]*\] \([A-Za-z_][A-Za-z0-9_@]*\)$/\1/p' | sort)"
  expected="$documented"
  ;;
so)
  exported="$("$tool" -D --defined-only "$library" | awk '{print $3}' | sort)"
  expected="$(printf '%s\nHelpRegistrarOrdinal\n' "$documented" | sort)"
  ;;
*)
  fail "unknown kind $kind"
  ;;
esac
echo "exported: $(echo "$exported" | wc -l) names"
[[ "$exported" == "$expected" ]] || fail "exports differ from the documented names:
$(diff <(echo "$expected") <(echo "$exported"))"
echo "exports ok"
