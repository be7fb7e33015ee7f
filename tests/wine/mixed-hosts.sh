#!/usr/bin/env bash
# Linux and Windows set-ups on one Wine prefix at once: four Linux shelver
# processes and four Windows shelver.exe under Wine install distinct titles
# at the same moment, then remove them at the same moment, round after
# round. After every install round each title must be in hhcolreg.dat and
# have its entry in the .col file; after every remove round none may be
# left. First, a Linux record lock on the operation lock file must keep a
# Windows install waiting until it is released.
#
#   mixed-hosts.sh x64|x86 TEMPLATE_PREFIX LINUX_SHELVER WINDOWS_SHELVER_EXE [ROUNDS]
#
# Given the test build of the command (build/PRESET/switched, see
# tests/switches) and SHELVER_TEST_MUTEX_ONLY=1 in the environment, the
# Windows side takes only its named mutex, as earlier versions did, and this
# test fails.
set -euo pipefail

arch="${1:?usage: mixed-hosts.sh x64|x86 TEMPLATE LINUX_SHELVER WINDOWS_SHELVER_EXE [ROUNDS]}"
template="${2:?}"
native="${3:?}"
windows="${4:?}"
rounds="${5:-3}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/wine/prefix.sh
source "$here/prefix.sh"
loader="$(wine_loader "$arch" mixed-hosts.sh)"
example="$here/../../examples/prefix"
export WINEDEBUG=-all

make_wine_scratch mixed
prefix="$scratch/wine"
fail() {
  echo "FAILED: $*"
  exit 1
}
own_prefix "$template" "$prefix"
example_help_environment "$example" "$prefix" "$loader" /usr/lib/wine/wineserver
help="$prefix/drive_c/ProgramData/Microsoft/HTML Help"
lockfile="$prefix/drive_c/ProgramData/shelver/shelver-hhcolreg.dat.lock"
export WINEPREFIX="$prefix"
# One server for the whole run, so that the first processes do not race to
# start it.
/usr/lib/wine/wineserver -p

key() { printf '{0C0FFEE0-0000-4000-8000-%012d}' "$1"; }
contents() { printf 'Mixed Set-ups\\Title %d' "$1"; }

run() { # title number, command...
  local i="$1"
  shift
  if ((i % 2)); then
    "$native" --quiet --prefix "$prefix" "$@"
  else
    "$loader" "$windows" --quiet "$@"
  fi
}

# --- A Linux record lock keeps a Windows set-up waiting ------------------------
[[ -f "$lockfile" ]] || "$native" --quiet --prefix "$prefix" check --key "$(key 99)" >/dev/null || true
[[ -f "$lockfile" ]] || fail "no lock file at $lockfile"
python3 - "$lockfile" "$scratch/held" <<'PY' &
import fcntl, os, sys, time
with open(sys.argv[1], "r+b") as f:
    fcntl.lockf(f, fcntl.LOCK_EX, 1, 0)
    open(sys.argv[2], "w").close()
    time.sleep(4)
PY
holder=$!
while [[ ! -f "$scratch/held" ]]; do sleep 0.05; done
started=$SECONDS
"$loader" "$windows" --quiet install --contents "$(contents 98)" --key "$(key 98)" ||
  fail "the Windows install behind the Linux lock failed"
waited=$((SECONDS - started))
wait "$holder"
((waited >= 2)) || fail "the Windows install did not wait for the Linux lock (${waited} s)"
"$native" --quiet --prefix "$prefix" remove --contents "$(contents 98)" --key "$(key 98)" ||
  fail "removing the title installed behind the lock"

# --- Rounds of four and four ------------------------------------------------------
N=8
for ((round = 1; round <= rounds; round++)); do
  pids=()
  for ((i = 1; i <= N; i++)); do
    run "$i" install --contents "$(contents "$i")" --key "$(key "$i")" \
      --chm "C:\\Program Files\\Mixed\\t$i.chm" --chi "C:\\Program Files\\Mixed\\t$i.chi" \
      >"$scratch/out.$i" 2>&1 &
    pids+=($!)
  done
  for ((i = 1; i <= N; i++)); do
    wait "${pids[i - 1]}" || fail "round $round: install $i failed: $(cat "$scratch/out.$i")"
  done
  for ((i = 1; i <= N; i++)); do
    "$native" --quiet --prefix "$prefix" check --key "$(key "$i")" >/dev/null ||
      fail "round $round: title $i is not in hhcolreg.dat"
    "$native" --quiet --prefix "$prefix" check --contents "$(contents "$i")" \
      --key "$(key "$i")" >/dev/null ||
      fail "round $round: title $i has no entry in the .col file"
  done

  pids=()
  for ((i = 1; i <= N; i++)); do
    run "$i" remove --contents "$(contents "$i")" --key "$(key "$i")" \
      >"$scratch/out.$i" 2>&1 &
    pids+=($!)
  done
  for ((i = 1; i <= N; i++)); do
    wait "${pids[i - 1]}" || fail "round $round: remove $i failed: $(cat "$scratch/out.$i")"
  done
  if grep -q "0C0FFEE0" "$help/hhcolreg.dat"; then
    fail "round $round: hhcolreg.dat still holds a removed title"
  fi
  if grep -q "Mixed Set-ups\|0C0FFEE0" "$help/MSDNTOOLS.col"; then
    fail "round $round: the .col file still holds a removed title"
  fi
done
leftover="$(find "$help" -name '.*.shelver-*' -o -name '~shv*.tmp')"
[[ -z "$leftover" ]] || fail "temporary files left: $leftover"
echo "mixed hosts $arch: $rounds rounds of 4 Linux and 4 Windows installs and removes, nothing lost"
