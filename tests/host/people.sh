#!/usr/bin/env bash
# What a person sees by default: a summary of what changed, or one line on
# standard error saying why nothing could be done (files byte for byte as
# before every refusal); remove without --contents; check that tells the
# truth; UTF-8 arguments; and never half done: a closed pipe, an interrupt,
# a lock held by another set-up.
# shellcheck source=tests/host/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

make_widget_prefix
WHELP="C:\\ProgramData\\Microsoft\\HTML Help\\"
TOOLS='collection 3 (MSDN Tools - Example Edition)'
FILES=(MSDNEX.col MSDNTOOLS.col hhcolreg.dat)
export LC_ALL=C.UTF-8

restore() {
  rm -rf "$HELPDIR"
  cp -R "$PRISTINE" "$HELPDIR"
}
expect_pristine() {
  local file
  for file in "${FILES[@]}"; do
    expect_same_file "$PRISTINE/$file" "$HELPDIR/$file"
  done
}
expect_registered() { # in both files
  CHECKS=$((CHECKS + 1))
  if ! grep -q "$K" "$HELPDIR/hhcolreg.dat" || ! grep -q "=$K" "$HELPDIR/MSDNTOOLS.col"; then
    fail "the title is not in both files"
  fi
}

# --- Failures: one line on stderr, nothing on stdout, nothing changed ---------
no_dat() { rm "$HELPDIR/hhcolreg.dat"; }
broken_dat() { printf '<XML>\r\n<HTMLHelpDocInfo>\r\n</XML>\r\n' >"$HELPDIR/hhcolreg.dat"; }
no_col() { rm "$HELPDIR/MSDNTOOLS.col"; }
col_backup_blocked() { mkdir "$HELPDIR/Copy of MSDNTOOLS.col"; }
dat_backup_blocked() { mkdir "$HELPDIR/Copy of hhcolreg.dat"; }
none() { :; }
# setup | arguments, separated by ';' | the reason ('*' stands for any text)
# | standard output by default ('\n' between lines)
FAILURE_CASES=(
  "none|--prefix;$SCRATCH/nowhere;check;--key;$K|shelver: cannot use the Wine prefix $SCRATCH/nowhere: No such file or directory"
  "no_dat|install;--contents;$CONTENTS;--key;$K|shelver: no help registry: cannot read C:\\windows\\Help\\hhcolreg.dat (*"
  "broken_dat|check;--key;$K|shelver: the help registry ${WHELP}hhcolreg.dat (*) does not parse: line 3, column 6: error 107: *"
  "none|install;--contents;$CONTENTS;--chm;$CHM;--chi;$CHI;--collection;7|shelver: collection 7 does not exist (collections: 1 (MSDNEX.col), 3 (MSDNTOOLS.col))"
  "no_col|install;--contents;$CONTENTS;--key;$K|shelver: cannot read the collection file ${WHELP}MSDNTOOLS.col (*): No such file or directory"
  "no_col|remove;--key;{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A53}|shelver: cannot read the collection file ${WHELP}MSDNTOOLS.col (*) to find the title entry: No such file or directory; nothing removed from $TOOLS"
  "col_backup_blocked|install;--contents;$CONTENTS;--key;$K;--backup|shelver: cannot back up ${WHELP}MSDNTOOLS.col (*) to \"Copy of MSDNTOOLS.col\": *"
  "dat_backup_blocked|location;install;--ref;R;--title-location;$CHM;--backup|shelver: cannot back up ${WHELP}hhcolreg.dat (*) to \"Copy of hhcolreg.dat\": *"
  "none|install;--contents;Vendor\\\\Product;--chm;$CHM;--chi;$CHI;--key;$K|shelver: cannot install under \"Vendor\\\\Product\": folder 2 has an empty title"
  "none|install;--contents;\\Vendor;--key;$K|shelver: cannot install under \"\\Vendor\": folder 1 has an empty title"
  "none|install;--contents;Vendor\\;--key;$K|shelver: cannot install under \"Vendor\\\": folder 2 has an empty title"
  "none|install;--contents;=X|shelver: cannot install under \"=X\": folder 1 has a title beginning with \"=\""
  "none|check;--key;$K|shelver: $K is not registered in ${WHELP}hhcolreg.dat"
  "none|check;--contents;Visual Tools;--key;$K|shelver: no title entry of $K under \"Visual Tools\" in $TOOLS: the folders exist, and the entry found there is {6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A53}|level: 1\nkey: {6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A53}"
  "none|check;--contents;Visual Tools\\Samples;--key;$K|shelver: no title entry of $K under \"Visual Tools\\Samples\" in $TOOLS: the path exists down to level 1|level: 1\nkey: "
  "none|check;--contents;Nowhere|shelver: \"Nowhere\" is not in $TOOLS: not even its first folder exists"
  "none|remove;--key;$K;--contents;Visual Tools;--strict|shelver: $K not registered: nothing removed from $TOOLS"
  "none|location;remove;--ref;NOPE|shelver: no Location NOPE in ${WHELP}hhcolreg.dat"
  "none|location;remove;--ref;MSDNEX-DISC|shelver: Location MSDNEX-DISC is still used by a title: remove the title first"
)
for entry in "${FAILURE_CASES[@]}"; do
  IFS='|' read -r setup argtext reason stdout <<<"$entry"
  IFS=';' read -r -a args <<<"$argtext"
  case_name "$setup: ${args[*]}"
  restore
  "$setup"
  rm -rf "$SCRATCH/before"
  cp -R "$HELPDIR" "$SCRATCH/before"
  if [[ "${args[0]}" == --prefix ]]; then run "${args[@]}"; else run "${P[@]}" "${args[@]}"; fi
  expect_rc 1
  expect_out_is "$(printf '%b' "$stdout")"
  expect_err_lines 1
  expect_err_like "$reason"
  QUIET_RUN=(-q "${args[@]}")
  if [[ "${args[0]}" == --prefix ]]; then run "${QUIET_RUN[@]}"; else run "${P[@]}" "${QUIET_RUN[@]}"; fi
  expect_out_is ""
  expect_err_like "$reason"
  # The files as they were (a backup made before a failed one may stay).
  for file in "${FILES[@]}"; do
    [[ -e "$SCRATCH/before/$file" ]] && expect_same_file "$SCRATCH/before/$file" "$HELPDIR/$file"
  done
done
restore

case_name "a file that cannot be written: the system's error text"
# An immutable folder refuses even root; where chattr is not available the
# case cannot be made and is left out.
if chattr +i "$HELPDIR" 2>/dev/null; then
  run "${P[@]}" install --contents 'Widget SDK\Reference' --key "$K"
  chattr -i "$HELPDIR"
  expect_rc 1
  expect_err_like "shelver: cannot write ${WHELP}MSDNTOOLS.col (*/HTML Help/MSDNTOOLS.col): Operation not permitted"
  expect_pristine
else
  echo "(no immutable folders here: the write failure case is left out)"
fi

# --- Summaries -----------------------------------------------------------------
case_name "install, check, remove: what changed"
run "${P[@]}" install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K"
expect_rc 0
expect_err_is ""
expect_out_is "installed $K in $TOOLS: added to hhcolreg.dat, its entry under \"$CONTENTS\" in MSDNTOOLS.col (2 new folders)"
run "${P[@]}" install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K" --title-version 2
expect_out_is "installed $K in $TOOLS: updated in hhcolreg.dat, its entry under \"$CONTENTS\" in MSDNTOOLS.col"
run "${P[@]}" check --key "$K"
expect_out_is "$K is registered"
run "${P[@]}" check --contents "$CONTENTS" --key "$K"
expect_rc 0
expect_out_is "level: 3"$'\n'"key: $K"
run "${P[@]}" -q install --contents "$CONTENTS" --key "$K"
expect_rc 0
expect_out_is ""
expect_err_is ""

case_name "remove without --contents finds the entry: both files as before the install"
run "${P[@]}" remove --key "$K"
expect_rc 0
expect_out_is "removed $K from $TOOLS: removed from hhcolreg.dat, its entry under \"$CONTENTS\" deleted from MSDNTOOLS.col"
expect_pristine
run "${P[@]}" -v remove --key "$K"
expect_rc 0
expect_out_has "No COL file update requested (must supply key and contents)"

case_name "remove --all without --contents: each collection at its own path"
run "${P[@]}" -q install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K"
run "${P[@]}" -q install --contents 'Widget SDK\Elsewhere' --chm "$CHM" --chi "$CHI" --key "$K" --collection 1
run "${P[@]}" --json remove --key "$K" --all
expect_rc 0
expect_json 'j["key"] == "'"$K"'" and j["reason"] is None'
# One remove, so one options block; each collection is searched at its path.
expect_json 'j["messages"].count("Current Options:") == 1'
expect_json '"Searching COL file for \"Widget SDK\\Elsewhere\"" in j["messages"] and "Searching COL file for \"Widget SDK\\Reference\"" in j["messages"]'
expect_pristine
run "${P[@]}" -q install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K"
run "${P[@]}" -q install --contents 'Widget SDK\Elsewhere' --chm "$CHM" --chi "$CHI" --key "$K" --collection 1
run "${P[@]}" remove --key "$K" --all
expect_rc 0
expect_out_is "removed $K from collection 1 (MSDN Library - Example Edition): removed from hhcolreg.dat, its entry under \"Widget SDK\\Elsewhere\" deleted from MSDNEX.col
removed $K from $TOOLS: removed from hhcolreg.dat, its entry under \"$CONTENTS\" deleted from MSDNTOOLS.col"
expect_pristine

case_name "Locations"
run "${P[@]}" location install --ref DISC --title-location "$CHM"
expect_out_is "Location DISC added in hhcolreg.dat"
run "${P[@]}" location check --ref DISC
expect_out_is "Location DISC is registered"
run "${P[@]}" location remove --ref DISC
expect_out_is "Location DISC removed from hhcolreg.dat"
expect_pristine

# --- Text: UTF-8 in, Windows-1252 in the files, UTF-8 out ----------------------
case_name "Référence round trip"
REF='Widget SDK\Référence'
run "${P[@]}" install --contents "$REF" --chm "$CHM" --chi "$CHI" --key "$K"
expect_rc 0
expect_out_has "its entry under \"$REF\" in MSDNTOOLS.col"
CHECKS=$((CHECKS + 1))
LC_ALL=C grep -q $'"R\xe9f\xe9rence"' "$HELPDIR/MSDNTOOLS.col" || fail "the .col file does not hold Windows-1252 bytes"
LC_ALL=C run "${P[@]}" -v check --contents "$REF" --key "$K"
expect_rc 0
expect_out_has $'Contents\t\t: '"$REF"
expect_out_has "  COL file search: Found Folder \"Référence\""
run "${P[@]}" --json check --contents "$REF" --key "$K"
expect_out_has 'R\u00e9f\u00e9rence'
run "${P[@]}" remove --key "$K"
expect_out_has "under \"$REF\" deleted"
expect_pristine

# --- Never half done -------------------------------------------------------------
# A registry file of 20,000 titles: saving it takes long enough for a reader
# to be gone, or an interrupt to come, between the two saves.
python3 - "$HELPDIR/hhcolreg.dat" <<'PY'
import sys
path = sys.argv[1]
data = open(path, "rb").read()
entry = (b"         <DocCompilation>\r\n"
         b"            <DocCompId value=\"{00000000-0000-0000-0000-%012d}\"/>\r\n"
         b"            <DocCompLanguage value=1033/>\r\n"
         b"            <LocationHistory>\r\n"
         b"               <ColNum value=1/>\r\n"
         b"               <TitleLocation value=\"C:\\Help\\t%d.chm\"/>\r\n"
         b"               <IndexLocation value=\"C:\\Help\\t%d.chi\"/>\r\n"
         b"            </LocationHistory>\r\n"
         b"         </DocCompilation>\r\n")
more = b"".join(entry % (i, i, i) for i in range(20000))
end = data.index(b"      </DocCompilations>")
open(path, "wb").write(data[:end] + more + data[end:])
PY
cp "$HELPDIR/hhcolreg.dat" "$SCRATCH/large.dat"

case_name "a reader that goes away (SIGPIPE) does not stop the install"
"$SHELVER_BIN" "${P[@]}" -v install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K" \
  --collection 3 2>"$SCRATCH/.err" | head -n 1 >/dev/null
RC="${PIPESTATUS[0]}"
expect_rc 0
expect_registered

case_name "an interrupt during the saves takes effect after the last one"
cp "$SCRATCH/large.dat" "$HELPDIR/hhcolreg.dat"
cp "$PRISTINE/MSDNTOOLS.col" "$HELPDIR/"
"$SHELVER_BIN" "${P[@]}" -v install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K" \
  --collection 3 >"$SCRATCH/.out" 2>"$SCRATCH/.err" &
PID=$!
for _ in $(seq 500); do
  [[ -s "$SCRATCH/.out" ]] && break
  sleep 0.01
done
kill -TERM "$PID" 2>/dev/null
wait "$PID"
RC=$?
CHECKS=$((CHECKS + 1))
[[ "$RC" == 0 || "$RC" == 143 ]] || fail "exit status $RC"
expect_registered

# Another set-up holds the lock: it is said after a second, an interrupt
# while waiting ends the command with nothing changed, and the operation
# runs once the lock is free.
restore
run "${P[@]}" check --key "$K" # the lock files exist from here on
mapfile -t LOCKS < <(find "$PREFIX" -name '*.lock')
hold_lock() { # seconds
  python3 - "$1" "${LOCKS[@]}" <<'PY' &
import fcntl, sys, time
held = []
for path in sys.argv[2:]:
    f = open(path, "r+")
    fcntl.flock(f, fcntl.LOCK_EX)
    fcntl.lockf(f, fcntl.LOCK_EX)
    held.append(f)
open(sys.argv[2] + ".held", "w").close()
time.sleep(float(sys.argv[1]))
PY
  HOLDER=$!
  for _ in $(seq 500); do
    [[ -e "${LOCKS[0]}.held" ]] && break
    sleep 0.01
  done
}
release_lock() {
  kill "$HOLDER" 2>/dev/null
  wait "$HOLDER" 2>/dev/null
  rm -f "${LOCKS[0]}.held"
}

case_name "waiting for another set-up's lock"
CHECKS=$((CHECKS + 1))
((${#LOCKS[@]} > 0)) || fail "no lock file in the prefix"
hold_lock 30
"$SHELVER_BIN" "${P[@]}" install --contents "$CONTENTS" --key "$K" >"$SCRATCH/.out" 2>"$SCRATCH/.err" &
PID=$!
sleep 1.6
ERR="$(cat "$SCRATCH/.err")"
expect_err_is "shelver: waiting for another set-up to finish with hhcolreg.dat"
expect_pristine
release_lock
wait "$PID"
RC=$?
expect_rc 0
CHECKS=$((CHECKS + 1))
grep -q "=$K" "$HELPDIR/MSDNTOOLS.col" || fail "not installed after the lock was free"

# The survey commands read every file under the same lock.
for survey in list tree doctor; do
  case_name "$survey, waiting for another set-up's lock"
  restore
  hold_lock 30
  "$SHELVER_BIN" "${P[@]}" "$survey" >"$SCRATCH/.out" 2>"$SCRATCH/.err" &
  PID=$!
  sleep 1.6
  ERR="$(cat "$SCRATCH/.err")"
  OUT="$(cat "$SCRATCH/.out")"
  expect_err_is "shelver: waiting for another set-up to finish with hhcolreg.dat"
  expect_out_is ""
  release_lock
  wait "$PID"
  RC=$?
  expect_rc 0
  OUT="$(cat "$SCRATCH/.out")"
  CHECKS=$((CHECKS + 1))
  [[ -n "$OUT" ]] || fail "$survey printed nothing once the lock was free"
done

case_name "an interrupt while waiting ends the command, nothing changed"
restore
hold_lock 30
"$SHELVER_BIN" "${P[@]}" install --contents "$CONTENTS" --key "$K" >/dev/null 2>&1 &
PID=$!
sleep 0.5
kill -TERM "$PID"
wait "$PID"
RC=$?
expect_rc 143
release_lock
expect_pristine

# --wait bounds the wait: past it the command ends with the lock's reason,
# exit 1, nothing changed (the sentence names the bound, where the default
# would name two minutes).
for words in "install;--contents;$CONTENTS;--key;$K" "remove;--contents;$CONTENTS;--key;$K" \
  "remove;--key;$K" "check;--key;$K" "location;check;--ref;MSDNEX-DISC" \
  "location;install;--ref;L1;--title-location;$CHM" "info"; do
  IFS=';' read -r -a ARGS <<<"$words"
  for wait in 0 1; do
    case_name "--wait $wait, ${ARGS[0]} under another set-up's lock"
    restore
    [[ "${ARGS[0]}" == install ]] || run "${P[@]}" install --contents "$CONTENTS" --key "$K"
    cp -R "$HELPDIR" "$SCRATCH/held-before"
    hold_lock 30
    run "${P[@]}" --wait "$wait" "${ARGS[@]}"
    release_lock
    expect_rc 1
    seconds="$wait seconds"
    [[ "$wait" == 1 ]] && seconds="1 second"
    expect_err_has "Another set-up holds the lock of hhcolreg.dat (waited $seconds); nothing was changed."
    for file in "${FILES[@]}"; do
      expect_same_file "$SCRATCH/held-before/$file" "$HELPDIR/$file"
    done
    rm -rf "$SCRATCH/held-before"
  done
done

finish
