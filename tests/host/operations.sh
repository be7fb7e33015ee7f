#!/usr/bin/env bash
# The registrar's operations through the command, on a scratch copy of the
# example help environment: info, install/check/remove round trips,
# Locations, the full log (-v), --quiet, --json, the prefix, and diagnostics
# of a broken file. The summaries and reasons a person sees are in
# people.sh.
# shellcheck source=tests/host/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

make_widget_prefix
TAB=$'\t'

case_name "info"
run "${P[@]}" info
expect_rc 0
expect_out_has "Help directory     : C:\\ProgramData\\Microsoft\\HTML Help\\"
expect_out_has "Registry file      : hhcolreg.dat"
expect_out_has "Default collection : 3"
expect_out_has "1    MSDN Library - Example Edition  C:\\ProgramData\\Microsoft\\HTML Help\\  MSDNEX.col"
expect_out_has "3    MSDN Tools - Example Edition    C:\\ProgramData\\Microsoft\\HTML Help\\  MSDNTOOLS.col"
run "${P[@]}" --json info
expect_rc 0
expect_json '[c["number"] for c in j["collections"]] == [1, 3] and j["defaultCollection"] == 3'
expect_json 'j["collections"][1]["title"] == "MSDN Tools - Example Edition"'
expect_json 'j["collections"][0]["fileName"] == "MSDNEX.col" and j["registryFile"] == "hhcolreg.dat"'

case_name "info, the prefix from WINEPREFIX; --prefix wins over it"
WINEPREFIX="$PREFIX" run info
expect_rc 0
expect_out_has "Default collection : 3"
WINEPREFIX="$SCRATCH/nowhere" run "${P[@]}" info
expect_rc 0
expect_out_has "Default collection : 3"

case_name "info, no help environment"
mkdir -p "$SCRATCH/bare/drive_c"
run --prefix "$SCRATCH/bare" info
expect_rc 1
expect_err_has "shelver: no help registry: cannot read C:\\windows\\Help\\hhcolreg.dat"

case_name "install"
run "${P[@]}" -v install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K" --title-version 1
expect_rc 0
expect_out_has "Version ID${TAB}${TAB}: 1"
[[ "$OUT" == "Current Options:"$'\n'* ]] || fail "the options block does not come first"
expect_out_has "Operation${TAB}${TAB}: Install"
expect_out_has "Contents${TAB}${TAB}: $CONTENTS"
COL="$HELPDIR/MSDNTOOLS.col"
CHECKS=$((CHECKS + 1))
grep -q "={0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}" "$COL" || fail "no title entry in the default collection"
expect_same_file "$PRISTINE/MSDNEX.col" "$HELPDIR/MSDNEX.col"

case_name "check, table of cases after the install"
# args | exit status | expected level (or -) | expected key (or -)
CHECK_CASES=(
  "--key $K|0|-|-"
  "--key {00000000-0000-0000-0000-000000000000}|1|-|-"
  "--contents $CONTENTS --key $K|0|3|$K"
  "--contents $CONTENTS|0|2|$K"
  "--contents Widget SDK\\Elsewhere|0|1|-"
  "--contents Widget SDK --key $K|1|1|-"
  "--contents Widget SDK\\Elsewhere --key $K|1|1|-"
  "--contents $CONTENTS --key {00000000-0000-0000-0000-000000000000}|1|2|$K"
  "--contents Getting Started --collection 3|1|-|-"
  "--contents Getting Started --collection 1|0|1|-"
  "--contents $CONTENTS --collection 9|1|-|-"
)
for entry in "${CHECK_CASES[@]}"; do
  IFS='|' read -r argtext status level key <<<"$entry"
  # The contents path may hold spaces: split on the options only.
  args=()
  while read -r opt value; do
    [[ -n "$opt" ]] && args+=("$opt" "$value")
  done < <(printf '%s\n' "$argtext" | sed 's/ --/\n--/g')
  case_name "check ${args[*]}"
  run "${P[@]}" check "${args[@]}"
  expect_rc "$status"
  [[ "$level" != - ]] && expect_out_has "level: $level"$'\n'"key: "
  [[ "$key" != - ]] && expect_out_has "key: $key"
  [[ "$status" == 1 && "$level" == - ]] && expect_out_lacks "level: "
done

case_name "check --json"
run "${P[@]}" --json check --contents "$CONTENTS" --key "$K"
expect_rc 0
expect_json 'j["operation"] == "check" and j["result"] is True'
expect_json 'j["level"] == 3 and j["key"] == "{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}"'
expect_json '"Contents\t\t: Widget SDK\\Reference" in j["messages"]'
run "${P[@]}" --json check --contents "Nowhere"
expect_rc 1
expect_json 'j["result"] is False and j["level"] is None and j["key"] is None'

case_name "plain and JSON give the same messages"
run "${P[@]}" -v check --key "$K"
PLAIN="$OUT"
run "${P[@]}" --json check --key "$K"
CHECKS=$((CHECKS + 1))
JOINED="$(printf '%s' "$OUT" | python3 -c 'import json,sys; print("\n".join(json.load(sys.stdin)["messages"]))')"
[[ "$JOINED" == "$PLAIN" ]] || fail "the JSON messages differ from the printed ones"
# The discovery summary begins and ends with a line feed: printed as is.
expect_json 'any(m.startswith("\nWindows Help directory : ") and m.endswith("\n") for m in j["messages"])'

case_name "JSON escapes: quote, backslash, tab, bytes from 128 up"
run "${P[@]}" --json check --contents $'caf\xc3\xa9 "q" \xe2\x82\xac\\x' --collection 1
expect_rc 1
CHECKS=$((CHECKS + 1))
[[ "$OUT" != *$'\xe9'* && "$OUT" != *$'\x80'* ]] || fail "bytes from 128 up are not escaped"
expect_out_has '"Contents\t\t: caf\u00e9 \"q\" \u20ac\\x"'
expect_json '"Contents\t\t: caf\u00e9 \"q\" \u20ac\\x" in j["messages"]'

case_name "--quiet"
run "${P[@]}" --quiet check --key "$K"
expect_rc 0
expect_out_is ""
expect_err_is ""
run "${P[@]}" -q check --key '{00000000-0000-0000-0000-000000000000}'
expect_rc 1
expect_out_is ""
expect_err_is "shelver: {00000000-0000-0000-0000-000000000000} is not registered in C:\\ProgramData\\Microsoft\\HTML Help\\hhcolreg.dat"

case_name "remove, back to the original bytes"
run "${P[@]}" --verbose remove --key "$K" --contents "$CONTENTS"
expect_rc 0
expect_out_has "Operation${TAB}${TAB}: Remove"
expect_out_has "Collection${TAB}${TAB}: 3"
expect_same_file "$PRISTINE/MSDNTOOLS.col" "$HELPDIR/MSDNTOOLS.col"
expect_same_file "$PRISTINE/hhcolreg.dat" "$HELPDIR/hhcolreg.dat"
run "${P[@]}" check --key "$K"
expect_rc 1

case_name "install into both collections, remove --all"
run "${P[@]}" --quiet install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K" --collection 1
expect_rc 0
run "${P[@]}" --quiet install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K" --collection 3
expect_rc 0
CHECKS=$((CHECKS + 1))
if ! grep -q "$K" "$HELPDIR/MSDNEX.col" || ! grep -q "$K" "$HELPDIR/MSDNTOOLS.col"; then
  fail "the title is not in both collections"
fi
run "${P[@]}" -v remove --key "$K" --contents "$CONTENTS" --all
expect_rc 0
expect_out_has "Collection${TAB}${TAB}: -1"
for file in MSDNEX.col MSDNTOOLS.col hhcolreg.dat; do
  expect_same_file "$PRISTINE/$file" "$HELPDIR/$file"
done

case_name "install --quiet, a failure prints its reason only"
run "${P[@]}" --quiet install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K" --collection 7
expect_rc 1
expect_out_is ""
expect_err_is "shelver: collection 7 does not exist (collections: 1 (MSDNEX.col), 3 (MSDNTOOLS.col))"
QUIET="$ERR"
run "${P[@]}" --json install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K" --collection 7
expect_rc 1
expect_err_is ""
expect_json '"shelver: " + j["reason"] == """'"$QUIET"'""" and j["key"] == "'"$K"'"'
expect_json 'j["messages"][0] == "Current Options:"' 
for file in MSDNEX.col MSDNTOOLS.col hhcolreg.dat; do
  expect_same_file "$PRISTINE/$file" "$HELPDIR/$file"
done

case_name "install with a generated key, then --json"
run "${P[@]}" --json install --contents "Generated\\Key" --chm "$CHM" --chi "$CHI"
expect_rc 0
expect_json 'j["operation"] == "install" and j["result"] is True and j["errors"] == []'
expect_json 'any(m.startswith("Adding DAT file entry (Key is {") for m in j["messages"])'
expect_json '"Generated unique key: " + j["key"] in j["messages"] and len(j["key"]) == 38'
expect_json 'j["reason"] is None'
cp "$PRISTINE"/* "$HELPDIR"/

case_name "Locations: install, check, remove"
run "${P[@]}" location install --ref WIDGET-DISC --title "Widget Disc" \
  --title-location "$CHM" --volume WIDGET_1
expect_rc 0
CHECKS=$((CHECKS + 1))
grep -q '"WIDGET-DISC"' "$HELPDIR/hhcolreg.dat" || fail "no Location entry written"
run "${P[@]}" -v location check --ref widget-disc
expect_rc 0
expect_out_has "Operation${TAB}${TAB}: CheckLocation"
run "${P[@]}" location remove --ref WIDGET-DISC
expect_rc 0
run "${P[@]}" location check --ref WIDGET-DISC
expect_rc 1
run "${P[@]}" --quiet location remove --ref MSDNEX-DISC
expect_rc 1
expect_same_file "$PRISTINE/hhcolreg.dat" "$HELPDIR/hhcolreg.dat"

case_name "a .col file that does not parse"
printf '<XML>\r\n<HTMLHelpCollection></XML>\r\n' >"$HELPDIR/MSDNTOOLS.col"
run "${P[@]}" -v check --contents "$CONTENTS"
expect_rc 1
expect_err_has "(document):"
expect_err_has ": error 107: "
expect_out_has "Unable to parse COL file - C:\\ProgramData\\Microsoft\\HTML Help\\MSDNTOOLS.col"
run "${P[@]}" --json check --contents "$CONTENTS"
expect_err_is ""
expect_json 'j["diagnostics"][0]["code"] == 107 and j["diagnostics"][0]["severity"] == "error"'
cp "$PRISTINE"/* "$HELPDIR"/

case_name "the library is not next to the command"
mkdir -p "$SCRATCH/alone"
cp "$SHELVER_BIN" "$SCRATCH/alone/"
"$SCRATCH/alone/$(basename "$SHELVER_BIN")" "${P[@]}" info >"$SCRATCH/.out" 2>"$SCRATCH/.err"
RC=$?
OUT="$(cat "$SCRATCH/.out")"
ERR="$(cat "$SCRATCH/.err")"
expect_rc 1
expect_err_is "shelver: cannot find libshelver.so.0 next to the executable"
for file in MSDNEX.col MSDNTOOLS.col hhcolreg.dat; do
  expect_same_file "$PRISTINE/$file" "$HELPDIR/$file"
done

finish
