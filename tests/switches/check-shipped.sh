#!/usr/bin/env bash
# Checks that shipped binaries hold no test code: no test switch read from
# the environment and no part of the fault machine (its class names reach
# the symbols and the debug information of any binary it is linked into).
#
# Usage: check-shipped.sh BINARY...   (exit status 1 names what was found)
set -u
[ $# -gt 0 ] || { echo "usage: check-shipped.sh BINARY..." >&2; exit 2; }
status=0
for binary in "$@"; do
  [ -f "$binary" ] || { echo "$binary: missing" >&2; exit 2; }
  for needle in SHELVER_DEBUG_LOG SHELVER_TEST_MUTEX_ONLY CFaultPlatform CDebugLogSystem; do
    if grep -q -a -F "$needle" "$binary"; then
      echo "$binary: holds $needle"
      status=1
    fi
  done
done
exit $status
