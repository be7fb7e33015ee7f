#!/usr/bin/env bash
# The survey commands read each file once: one list, tree or doctor reads
# hhcolreg.dat once and each .col file once, counting the reads of the
# command and of the library it loads alike (SHELVER_READ_LOG of the test
# build, tests/switches).
#
#   read-once.sh SWITCHED_SHELVER
# shellcheck source=tests/host/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../host/lib.sh"

make_prefix
HELP='C:\ProgramData\Microsoft\HTML Help'
LOG="$SCRATCH/reads.log"

# How often the run read the file of that Windows path.
reads_of() {
  grep -cxF -- "$1" "$LOG"
}

expect_reads() { # file name, count
  CHECKS=$((CHECKS + 1))
  local n
  n="$(reads_of "$HELP\\$1")"
  [[ "$n" == "$2" ]] || fail "$1 read $n times, expected $2"
}

for command in list tree doctor; do
  case_name "$command reads each file once"
  rm -f "$LOG"
  SHELVER_READ_LOG="$LOG" run --prefix "$PREFIX" "$command"
  expect_rc 0
  CHECKS=$((CHECKS + 1))
  [[ -s "$LOG" ]] || fail "no read was logged"
  expect_reads hhcolreg.dat 1
  expect_reads MSDNEX.col 1
  expect_reads MSDNTOOLS.col 1
done

# The file discovery passes over (no MSDN collection in the common one) is
# read once, the Windows help folder's then once.
case_name "list falls back to the Windows help folder reading each once"
cp "$HELPDIR/hhcolreg.dat" "$PREFIX/drive_c/windows/Help/hhcolreg.dat"
sed -i 's#MSDNEX.col#EX.col#; s#MSDNTOOLS.col#TOOLS.col#' "$HELPDIR/hhcolreg.dat"
rm -f "$LOG"
SHELVER_READ_LOG="$LOG" run --prefix "$PREFIX" list
expect_rc 0
expect_reads hhcolreg.dat 1
CHECKS=$((CHECKS + 1))
n="$(reads_of 'C:\windows\Help\hhcolreg.dat')"
[[ "$n" == 1 ]] || fail "the Windows help folder's hhcolreg.dat read $n times"

finish
