#!/usr/bin/env bash
# Shows that the layering check catches what it must and only that: every
# file of the offences fixture is reported for each rule its "expect:" lines
# name, and the allowed fixture (a backend, the library loader, look-alikes
# in the core) passes.
#
# Usage: check-fixtures.sh CHECK_SCRIPT OFFENCES_FIXTURE ALLOWED_FIXTURE
set -u
check=${1:?usage: check-fixtures.sh CHECK_SCRIPT OFFENCES_FIXTURE ALLOWED_FIXTURE}
offences=${2:?}
allowed=${3:?}
status=0

report=$(bash "$check" "$offences")
if [ $? -ne 1 ]; then
  echo "the offences fixture did not fail the check" >&2
  status=1
fi
while IFS= read -r -d '' file; do
  name=${file#"$offences"/}
  expected=0
  while IFS= read -r rule; do
    expected=1
    if ! grep -qxF "$name: $rule:" <<<"$report"; then
      echo "missed in $name: $rule" >&2
      status=1
    fi
  done < <(sed -n 's|^// expect: ||p' "$file")
  [ "$expected" = 1 ] || { echo "$name names no expected offence" >&2; status=1; }
done < <(find "$offences" -type f -name '*.cpp' -print0)

if ! out=$(bash "$check" "$allowed"); then
  printf 'the allowed fixture failed the check:\n%s\n' "$out" >&2
  status=1
fi
exit $status
