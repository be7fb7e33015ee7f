#!/usr/bin/env bash
# Eight set-ups at once: eight shelver processes install eight distinct
# titles into one help environment at the same moment, then remove them
# again at the same moment, round after round. After every install round
# each title must be registered in hhcolreg.dat and have its complete entry
# in the .col file; after every remove round none may be left.
#
#   concurrency.sh SHELVER [ROUNDS]     (default 3 rounds)
set -uo pipefail
SHELVER="$1"
ROUNDS="${2:-3}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/shelver-concurrency.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

PREFIX="$SCRATCH/prefix"
cp -R "$ROOT/examples/prefix" "$PREFIX"
mkdir -p "$PREFIX/dosdevices" "$PREFIX/drive_c/windows/Help"
ln -s ../drive_c "$PREFIX/dosdevices/c:"
P=(--quiet --prefix "$PREFIX")
N=8
key() { printf '{0C0FFEE0-0000-4000-8000-%012d}' "$1"; }
contents() { printf 'Parallel Set-ups\\Title %d' "$1"; }

for ((round = 1; round <= ROUNDS; round++)); do
  pids=()
  for ((i = 1; i <= N; i++)); do
    "$SHELVER" "${P[@]}" install --contents "$(contents $i)" --key "$(key $i)" \
      --chm "C:\\Program Files\\Parallel\\t$i.chm" --chi "C:\\Program Files\\Parallel\\t$i.chi" \
      >"$SCRATCH/out.$i" 2>&1 &
    pids+=($!)
  done
  for ((i = 1; i <= N; i++)); do
    wait "${pids[i - 1]}" || fail "round $round: install $i failed: $(cat "$SCRATCH/out.$i")"
  done
  for ((i = 1; i <= N; i++)); do
    "$SHELVER" "${P[@]}" check --key "$(key $i)" >/dev/null ||
      fail "round $round: title $i is not in hhcolreg.dat"
    level="$("$SHELVER" --prefix "$PREFIX" check --contents "$(contents $i)" --key "$(key $i)" |
      sed -n 's/^level: //p')"
    [[ "$level" == 3 ]] || fail "round $round: title $i has level ${level:-none} in the .col file"
  done

  pids=()
  for ((i = 1; i <= N; i++)); do
    "$SHELVER" "${P[@]}" remove --contents "$(contents $i)" --key "$(key $i)" \
      >"$SCRATCH/out.$i" 2>&1 &
    pids+=($!)
  done
  for ((i = 1; i <= N; i++)); do
    wait "${pids[i - 1]}" || fail "round $round: remove $i failed: $(cat "$SCRATCH/out.$i")"
  done
  for ((i = 1; i <= N; i++)); do
    if "$SHELVER" "${P[@]}" check --key "$(key $i)" >/dev/null; then
      fail "round $round: title $i is still in hhcolreg.dat"
    fi
  done
  grep -q "Parallel Set-ups\|0C0FFEE0" "$PREFIX/drive_c/ProgramData/Microsoft/HTML Help/MSDNTOOLS.col" &&
    fail "round $round: the .col file still holds a removed title"
done
echo "concurrency: $ROUNDS rounds of $N parallel installs and removes, nothing lost"
