#!/usr/bin/env bash
# list, tree and doctor on scratch copies of the example help environment:
# what they print, their JSON, that they write nothing, and doctor --fix
# mending half registrations through the library's own operations.
# shellcheck source=tests/host/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

make_widget_prefix
K2='{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}'
same_as_pristine() {
  for file in MSDNEX.col MSDNTOOLS.col hhcolreg.dat; do
    expect_same_file "$PRISTINE/$file" "$HELPDIR/$file"
  done
  CHECKS=$((CHECKS + 1))
  [[ "$(find "$HELPDIR" -type f | wc -l)" == 3 ]] || fail "files were added to $HELPDIR"
}

case_name "list"
run "${P[@]}" list
expect_rc 0
expect_err_is ""
expect_out_has '{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A52}  language 1033
   collection 1, contents "Reference\Languages"
      chm       C:\Program Files\MSDN Example\Help\langref.chm
      chi       C:\Program Files\MSDN Example\Help\langref.chi
      location  MSDNEX-DISC
      version   1'
expect_out_has '   collection 3, contents "Debugging"'
CHECKS=$((CHECKS + 1))
[[ "$(printf '%s\n' "$OUT" | grep -c '^{')" == 4 ]] || fail "not four titles"
same_as_pristine

case_name "list --collection"
run "${P[@]}" list --collection 3
expect_rc 0
expect_out_lacks "4A51"
expect_out_has "{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A53}  language 1033"
run "${P[@]}" list --collection 7
expect_rc 1
expect_out_is ""
expect_err_is "shelver: no collection 7 (collections: 1, 3)"

case_name "list --json"
run "${P[@]}" --json list --collection 1
expect_rc 0
expect_json '[t["key"][-4:-1] for t in j["titles"]] == ["A51", "A52"]'
expect_json 'j["titles"][1]["collections"] == [{"number": 1, "chm": "C:\\Program Files\\MSDN Example\\Help\\langref.chm", "chi": "C:\\Program Files\\MSDN Example\\Help\\langref.chi", "locationRef": "MSDNEX-DISC", "version": 1, "contents": "Reference\\Languages"}]'

case_name "tree"
run "${P[@]}" tree --collection 1
expect_rc 0
expect_out_is 'MSDN Library - Example Edition (collection 1, C:\ProgramData\Microsoft\HTML Help\MSDNEX.col)
   Getting Started
      = {6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A51}  C:\Program Files\MSDN Example\Help\overview.chm
   Reference
      Languages
         = {6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A52}  C:\Program Files\MSDN Example\Help\langref.chm'
run "${P[@]}" tree
expect_rc 0
expect_out_has "(collection 3, "
run "${P[@]}" tree --collection 2
expect_rc 1
expect_err_is "shelver: no collection 2 (collections: 1, 3)"
same_as_pristine

case_name "tree --json, and a title entry nobody registered"
run "${P[@]}" --quiet install --contents 'Widget SDK\Reference' --chm "$CHM" --chi "$CHI" --key "$K"
expect_rc 0
cp "$PRISTINE/hhcolreg.dat" "$HELPDIR/hhcolreg.dat"
run "${P[@]}" tree
expect_out_has $'   Widget SDK\n      Reference\n         = '"$K  (not registered)"
run "${P[@]}" --json tree
expect_rc 0
expect_json 'j["collection"] == 3 and j["title"] == "MSDN Tools - Example Edition"'
expect_json '[f["title"] for f in j["folders"]] == ["Visual Tools", "Debugging", "Widget SDK"]'
expect_json 'j["folders"][0]["order"] == 1 and j["folders"][0]["folders"][0]["chm"].endswith("vistools.chm")'
expect_json 'j["folders"][2]["folders"][0]["folders"] == [{"title": "='"$K"'", "order": 1, "key": "'"$K"'", "registered": False, "chm": None, "folders": []}]'
cp "$PRISTINE"/* "$HELPDIR"/

case_name "doctor, a clean environment"
run "${P[@]}" doctor
expect_rc 0
expect_out_is "No problems found."
run "${P[@]}" --quiet doctor
expect_rc 0
expect_out_is ""
run "${P[@]}" --json doctor
expect_json 'j["result"] is True and j["findings"] == [] and "mended" not in j'

# Half registrations made by the library itself, as interrupted set-ups
# leave them: a title entry whose hhcolreg.dat save never happened, a
# registration whose .col save never happened, a Location left behind.
case_name "doctor, half registrations"
run "${P[@]}" --quiet install --contents 'Orphans\Widget' --chm "$CHM" --chi "$CHI" --key "$K2"
cp "$PRISTINE/hhcolreg.dat" "$HELPDIR/hhcolreg.dat"
cp "$HELPDIR/MSDNTOOLS.col" "$SCRATCH/orphaned.col"
run "${P[@]}" --quiet install --contents 'Widget SDK\Reference' --chm "$CHM" --chi "$CHI" --key "$K"
cp "$SCRATCH/orphaned.col" "$HELPDIR/MSDNTOOLS.col"
run "${P[@]}" --quiet location install --ref SPARE-DISC --title-location "$CHM"
expect_rc 0
cp "$HELPDIR/hhcolreg.dat" "$HELPDIR/MSDNTOOLS.col" "$SCRATCH/"
run "${P[@]}" doctor
expect_rc 1
expect_out_is "no-title-entry: $K is registered in collection 3 (hhcolreg.dat) but MSDNTOOLS.col has no title entry for it
no-doccompilation: MSDNTOOLS.col has a title entry for $K2 under \"Orphans\\Widget\" but hhcolreg.dat does not register it in collection 3
unused-location: the Location \"SPARE-DISC\" is referred to by no title
3 of 3 can be mended with 'shelver doctor --fix'."
# Quiet: the findings are the reason of the failure; the hint is not.
run "${P[@]}" --quiet doctor
expect_rc 1
expect_out_is "no-title-entry: $K is registered in collection 3 (hhcolreg.dat) but MSDNTOOLS.col has no title entry for it
no-doccompilation: MSDNTOOLS.col has a title entry for $K2 under \"Orphans\\Widget\" but hhcolreg.dat does not register it in collection 3
unused-location: the Location \"SPARE-DISC\" is referred to by no title"
expect_err_is ""
expect_same_file "$SCRATCH/hhcolreg.dat" "$HELPDIR/hhcolreg.dat"
expect_same_file "$SCRATCH/MSDNTOOLS.col" "$HELPDIR/MSDNTOOLS.col"

case_name "doctor --fix, then doctor: clean, and the files as before the set-ups"
run "${P[@]}" doctor --fix
expect_rc 0
expect_out_is "fixed no-title-entry: removed $K's registration in collection 3 from hhcolreg.dat
fixed no-doccompilation: removed the title entry of $K2 under \"Orphans\\Widget\" from MSDNTOOLS.col
fixed unused-location: removed the Location \"SPARE-DISC\" from hhcolreg.dat
No problems found."
run "${P[@]}" doctor
expect_rc 0
expect_out_is "No problems found."
for file in MSDNEX.col MSDNTOOLS.col hhcolreg.dat; do
  expect_same_file "$PRISTINE/$file" "$HELPDIR/$file"
done
# The backups hold the files as doctor found them.
expect_same_file "$SCRATCH/hhcolreg.dat" "$HELPDIR/Copy of hhcolreg.dat"
expect_same_file "$SCRATCH/MSDNTOOLS.col" "$HELPDIR/Copy of MSDNTOOLS.col"
rm -f "$HELPDIR/Copy of "*
cp "$PRISTINE"/* "$HELPDIR"/

case_name "doctor, every kind of finding"
cp "$SOURCE_DIR/tests/host/doctor/hhcolreg.dat" "$SOURCE_DIR/tests/host/doctor/MSDNTOOLS.col" "$HELPDIR/"
run "${P[@]}" doctor
expect_rc 1
CODES="$(printf '%s\n' "$OUT" | sed -n 's/^\([a-z-]*\): .*/\1/p' | tr '\n' ' ')"
CHECKS=$((CHECKS + 1))
[[ "$CODES" == "missing-collection-file no-title-entry unknown-collection missing-chm missing-chi duplicate-key no-doccompilation unused-location " ]] ||
  fail "codes: $CODES"
expect_out_has "missing-chm: {AAAAAAAA-0000-4000-8000-000000000003} in collection 3: C:\\Program Files\\Gone\\gone.chm is missing"
expect_out_has "3 of 8 can be mended with 'shelver doctor --fix'."
run "${P[@]}" --json doctor
expect_rc 1
expect_json '[(f["code"], f["mendable"]) for f in j["findings"]][:3] == [("missing-collection-file", False), ("no-title-entry", True), ("unknown-collection", False)]'
expect_json 'j["findings"][6]["contents"] == "Orphans" and j["findings"][6]["collection"] == 3'
expect_json 'j["findings"][7]["location"] == "OLD-DISC" and j["findings"][7]["key"] is None'

case_name "doctor --fix mends what it can and reports the rest"
run "${P[@]}" doctor --fix
expect_rc 1
CHECKS=$((CHECKS + 1))
[[ "$(printf '%s\n' "$OUT" | grep -c '^fixed ')" == 3 ]] || fail "not three mends"
CODES="$(printf '%s\n' "$OUT" | sed -n 's/^\([a-z-]*\): .*/\1/p' | tr '\n' ' ')"
CHECKS=$((CHECKS + 1))
[[ "$CODES" == "missing-collection-file unknown-collection missing-chm missing-chi duplicate-key " ]] ||
  fail "codes left: $CODES"
expect_same_file "$SOURCE_DIR/tests/host/doctor/hhcolreg.dat" "$HELPDIR/Copy of hhcolreg.dat"
run "${P[@]}" --json doctor --fix
expect_rc 1
expect_json 'j["mended"] == [] and len(j["findings"]) == 5'
run "${P[@]}" lint "$HELPDIR/MSDNTOOLS.col"
expect_rc 0
expect_err_is ""

# With no registry at all, the survey commands say where they looked.
mkdir -p "$SCRATCH/bare/drive_c"
for survey in doctor list tree; do
  case_name "$survey, no help environment"
  run --prefix "$SCRATCH/bare" "$survey"
  expect_rc 1
  expect_err_lines 1
  expect_err_like "shelver: no help registry: cannot read C:\\windows\\Help\\hhcolreg.dat (*/bare/drive_c/windows/Help/hhcolreg.dat): No such file or directory (nor is there one in Microsoft\\HTML Help\\ of the common application data folder, C:\\ProgramData\\Microsoft\\HTML Help\\hhcolreg.dat (*))"
done

finish
