#!/usr/bin/env bash
# Output that does not reach standard output is a failure: every command
# that prints, on a full disk (/dev/full), exits 1 with the system's reason
# on standard error, and what it was asked to do is done all the same. A
# reader that went away (a closed pipe) only stops the printing.
# shellcheck source=tests/host/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

FULL_REASON="shelver: cannot write to standard output: No space left on device"
# Runs the command with standard output on /dev/full.
run_full() {
  "${EMULATOR[@]}" "$SHELVER_BIN" "$@" >/dev/full 2>"$SCRATCH/.err"
  RC=$?
  OUT=""
  ERR="$(tr -d '\r' <"$SCRATCH/.err")"
}
# Runs it with standard output on a pipe whose reader is gone already.
run_closed_pipe() {
  python3 - "${EMULATOR[@]}" "$SHELVER_BIN" "$@" <<'PY' 2>"$SCRATCH/.err"
import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.run(sys.argv[1:], stdout=w).returncode)
PY
  RC=$?
  OUT=""
  ERR="$(tr -d '\r' <"$SCRATCH/.err")"
}

# A registry file in the library's layout, and the same file laid out
# otherwise.
cp "$SOURCE_DIR/examples/prefix/drive_c/ProgramData/Microsoft/HTML Help/hhcolreg.dat" tidy.xml
sed 's/^   //' tidy.xml >untidy.xml
run fmt --check tidy.xml
expect_rc 0
run fmt --check untidy.xml
expect_rc 1

# The commands that need no help environment.
FILE_COMMANDS=(
  "--help"
  "--version"
  "help install"
  "install --help"
  "fmt tidy.xml"
  "fmt untidy.xml"
  "fmt --check untidy.xml"
  "--json lint tidy.xml"
  "--json fmt --check tidy.xml"
)
for command in "${FILE_COMMANDS[@]}"; do
  read -r -a args <<<"$command"
  case_name "$command > /dev/full"
  run_full "${args[@]}"
  expect_rc 1
  expect_err_has "$FULL_REASON"
done
case_name "fmt > /dev/full: the reason once"
run_full fmt tidy.xml
expect_err_lines 1

case_name "a command that prints nothing does not fail on /dev/full"
run_full -q fmt --check tidy.xml
expect_rc 0
expect_err_is ""
run_full lint tidy.xml
expect_rc 0

if ((IS_WINDOWS)); then
  finish
  exit
fi

make_widget_prefix
KEY_ARGS=(--contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K")
# What each prints; the operations change the files, so they run in order
# (install, the reading ones, remove) and are checked to have been done.
PREFIX_COMMANDS=(
  "info" "-v info" "--json info"
  "list" "--json list" "tree" "--json tree" "doctor" "--json doctor"
  "location install --ref DISC --title-location C:\\x"
  "location check --ref DISC" "--json location check --ref DISC"
  "-v location remove --ref DISC"
)
case_name "install > /dev/full: installed, and a failure"
run_full "${P[@]}" install "${KEY_ARGS[@]}"
expect_rc 1
expect_err_is "$FULL_REASON"
run "${P[@]}" -q check --key "$K" --contents "$CONTENTS"
expect_rc 0
for command in "${PREFIX_COMMANDS[@]}"; do
  read -r -a args <<<"$command"
  case_name "$command > /dev/full"
  run_full "${P[@]}" "${args[@]}"
  expect_rc 1
  expect_err_is "$FULL_REASON"
done
for form in "" "-v" "--json"; do
  case_name "check $form > /dev/full"
  run_full "${P[@]}" $form check --key "$K"
  expect_rc 1
  expect_err_is "$FULL_REASON"
done
case_name "a failed check on /dev/full: the failure's status, and both reasons"
run_full "${P[@]}" check --key '{00000000-0000-0000-0000-000000000000}'
expect_rc 1
expect_err_lines 1
case_name "--json remove > /dev/full: removed, and a failure"
run_full "${P[@]}" --json remove --key "$K"
expect_rc 1
expect_err_is "$FULL_REASON"
for file in MSDNEX.col MSDNTOOLS.col hhcolreg.dat; do
  expect_same_file "$PRISTINE/$file" "$HELPDIR/$file"
done

# A reader that went away: the status of the command itself, and the
# operations done.
for command in "info" "--json list" "doctor" "tree"; do
  read -r -a args <<<"$command"
  case_name "$command into a closed pipe"
  run "${P[@]}" "${args[@]}"
  STATUS="$RC"
  run_closed_pipe "${P[@]}" "${args[@]}"
  expect_rc "$STATUS"
done
case_name "install and remove into a closed pipe"
run_closed_pipe "${P[@]}" -v install --contents X --key "$K"
expect_rc 0
run "${P[@]}" -q check --key "$K" --contents X
expect_rc 0
run_closed_pipe "${P[@]}" remove --key "$K"
expect_rc 0
for file in MSDNEX.col MSDNTOOLS.col hhcolreg.dat; do
  expect_same_file "$PRISTINE/$file" "$HELPDIR/$file"
done

finish
