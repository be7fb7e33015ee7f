# shellcheck shell=bash
# lib.sh - helpers for the shelver command's tests (sourced).
#
#   script.sh SHELVER [EMULATOR...]
#
# SHELVER is the built command; EMULATOR, when given, runs it (Wine for the
# Windows builds). Each test runs in a scratch folder of its own.
set -uo pipefail

SHELVER_BIN="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
EMULATOR=("$@")
# shellcheck disable=SC2034 # read by the scripts that source this one
case "$SHELVER_BIN" in *.exe) IS_WINDOWS=1 ;; *) IS_WINDOWS=0 ;; esac
SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/shelver-host-test.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
cd "$SCRATCH" || exit 1

FAILURES=0
CHECKS=0
CURRENT=""

# Runs the command; leaves OUT, ERR (CR stripped: Windows text mode) and RC.
run() {
  "${EMULATOR[@]}" "$SHELVER_BIN" "$@" >"$SCRATCH/.out" 2>"$SCRATCH/.err"
  RC=$?
  OUT="$(tr -d '\r' <"$SCRATCH/.out")"
  ERR="$(tr -d '\r' <"$SCRATCH/.err")"
}
# The same, keeping standard output byte for byte in the file .out.
run_raw() {
  "${EMULATOR[@]}" "$SHELVER_BIN" "$@" >"$SCRATCH/.out" 2>"$SCRATCH/.err"
  RC=$?
  ERR="$(tr -d '\r' <"$SCRATCH/.err")"
}

case_name() { CURRENT="$*"; }
fail() {
  FAILURES=$((FAILURES + 1))
  printf 'FAIL [%s]: %s\n' "$CURRENT" "$*"
  printf '  exit status: %s\n' "${RC:-}"
  printf '  stdout: %s\n' "${OUT:-}" | head -20
  printf '  stderr: %s\n' "${ERR:-}" | head -5
}
expect_rc() {
  CHECKS=$((CHECKS + 1))
  [[ "$RC" == "$1" ]] || fail "exit status $RC, expected $1"
}
expect_out_has() {
  CHECKS=$((CHECKS + 1))
  [[ "$OUT" == *"$1"* ]] || fail "stdout lacks: $1"
}
expect_out_lacks() {
  CHECKS=$((CHECKS + 1))
  [[ "$OUT" != *"$1"* ]] || fail "stdout holds: $1"
}
expect_out_is() {
  CHECKS=$((CHECKS + 1))
  [[ "$OUT" == "$1" ]] || fail "stdout is not: $1"
}
expect_err_has() {
  CHECKS=$((CHECKS + 1))
  [[ "$ERR" == *"$1"* ]] || fail "stderr lacks: $1"
}
expect_err_is() {
  CHECKS=$((CHECKS + 1))
  [[ "$ERR" == "$1" ]] || fail "stderr is not: $1"
}
# Standard error against a pattern in which '*' stands for any text.
expect_err_like() {
  CHECKS=$((CHECKS + 1))
  python3 -c '
import re, sys
pattern = ".*".join(re.escape(part) for part in sys.argv[2].split("*"))
sys.exit(0 if re.fullmatch(pattern, sys.argv[1], re.S) else 1)' "$ERR" "$1" ||
    fail "stderr is not like: $1"
}
expect_err_lines() {
  CHECKS=$((CHECKS + 1))
  local n=0
  [[ -n "$ERR" ]] && n="$(printf '%s\n' "$ERR" | wc -l)"
  [[ "$n" == "$1" ]] || fail "stderr has $n lines, expected $1"
}
expect_same_file() {
  CHECKS=$((CHECKS + 1))
  cmp -s "$1" "$2" || fail "$2 differs from $1"
}
# Valid JSON, and one Python expression on it (the object is "j") must hold.
expect_json() {
  CHECKS=$((CHECKS + 1))
  command -v python3 >/dev/null || fail "python3 is needed to check JSON output"
  printf '%s' "$OUT" | python3 -c '
import json, sys
j = json.loads(sys.stdin.read())
sys.exit(0 if eval(sys.argv[1]) else 1)' "$1" || fail "JSON check failed: $1"
}

# A scratch copy of the example help environment, as examples/run makes it.
make_prefix() {
  PREFIX="$SCRATCH/prefix"
  rm -rf "$PREFIX"
  cp -R "$SOURCE_DIR/examples/prefix" "$PREFIX"
  mkdir -p "$PREFIX/dosdevices" "$PREFIX/drive_c/windows/Help"
  ln -s ../drive_c "$PREFIX/dosdevices/c:"
  # shellcheck disable=SC2034 # read by the scripts that source this one
  HELPDIR="$PREFIX/drive_c/ProgramData/Microsoft/HTML Help"
}

# The example prefix with a pristine copy beside it, and the widget title
# most cases register: the shared start of the operation scripts.
# shellcheck disable=SC2034 # read by the scripts that source this one
make_widget_prefix() {
  make_prefix
  cp -R "$PREFIX" "$SCRATCH/pristine"
  PRISTINE="$SCRATCH/pristine/drive_c/ProgramData/Microsoft/HTML Help"
  P=(--prefix "$PREFIX")
  K='{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}'
  CONTENTS='Widget SDK\Reference'
  CHM='C:\Program Files\Widget SDK\Help\widgets.chm'
  CHI='C:\Program Files\Widget SDK\Help\widgets.chi'
}

finish() {
  echo "$CHECKS checks, $FAILURES failed"
  ((FAILURES == 0))
}
