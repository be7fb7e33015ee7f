#!/usr/bin/env bash
# lint's structure checks: each code on a small file that shows it, with
# its line, column and severity, and the exit status that follows.
# shellcheck source=tests/host/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# A registry file around SECTIONS (the three sections' content, in order).
registry() {
  printf '<XML>\n  <HTMLHelpDocInfo>\n%s\n  </HTMLHelpDocInfo>\n</XML>\n' "$1"
}
COLLECTIONS='    <Collections>
      <Collection><ColNum value=1/><ColName value="C:\MSDN.col"/></Collection>
    </Collections>'
NO_TITLES='    <DocCompilations/>'
NO_LOCATIONS='    <Locations/>'
# One title in collection 1, at line 6 of the registry file.
title() {
  printf '      <DocCompilation><DocCompId value="%s"/><DocCompLanguage value=1033/>\n        <LocationHistory><ColNum value=%s/></LocationHistory></DocCompilation>' "$1" "$2"
}
# A collection file around FOLDERS (lines from 4 on).
collection() {
  printf '<XML>\n <HTMLHelpCollection>\n  <Folders>\n%s\n  </Folders>\n </HTMLHelpCollection>\n</XML>\n' "$1"
}
folder() { printf '<Folder><TitleString value="%s"/><FolderOrder value=1/>%s</Folder>' "$1" "${2:-}"; }
entry() { folder "=$1" "<LangId value=1033/>"; }
K1='{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}'
K2='{22222222-2222-2222-2222-222222222222}'

registry "$COLLECTIONS
$NO_TITLES
$NO_LOCATIONS" >clean.dat
registry "$COLLECTIONS
$NO_LOCATIONS" >no-section.dat
registry '    <Collections>
      <Collection><ColNum value=1/><ColName value="C:\MSDN.col"/></Collection>
      <Collection><ColNum value="2"/></Collection>
      <Collection><ColName value="C:\MSDNB.col"/><ColNum value=1/></Collection>
    </Collections>'"
$NO_TITLES
$NO_LOCATIONS" >collections.dat
registry "$COLLECTIONS
    <DocCompilations>
$(title "$K1" 1)
$(title "${K1,,}" 1)
      <DocCompilation><DocCompId value=7/></DocCompilation>
      <DocCompilation><LocationHistory><TitleLocation value=1/></LocationHistory></DocCompilation>
    </DocCompilations>
$NO_LOCATIONS" >titles.dat
registry "$COLLECTIONS
    <DocCompilations>
      <DocCompilation><DocCompId value=\"$K1\"/>
        <LocationHistory><ColNum value=1/></LocationHistory>
        <LocationHistory><ColNum value=1/></LocationHistory>
        <LocationHistory><ColNum value=4/></LocationHistory></DocCompilation>
      <DocCompilation><DocCompId value=\"\"/><LocationHistory><ColNum value=1/></LocationHistory></DocCompilation>
    </DocCompilations>
    <Locations>
      <Location><LocName value=\"DISC\"/></Location>
      <Location><LocName value=\"disc\"/><LocColNum value=\"1\"/></Location>
      <Location><Volume value=\"V\"/></Location>
    </Locations>" >histories.dat
collection "$(folder A "$(entry "$K1")")" >clean.col
collection "   $(folder A "$(entry "$K1")")
   $(folder a "$(entry "$K2")")" >twins.col
collection "   <Folder><FolderOrder value=\"1\"/>$(entry "$K1")</Folder>
   <Folder><TitleString value=\"B\"/>$(entry "$K2")</Folder>" >folders.col
collection "   $(folder "=$K1" "$(entry "$K2")")
   $(folder 'A\B' "$(entry "$K2")")
   $(folder C "$(folder "=")")" >entries.col
printf '<XML><Other/></XML>' >other.xml
printf '<!-- c --><xml><folders/></xml>' >lower.col
printf '<XML>\r\n   <Folders><Folder><TitleString value="A"/><FolderOrder value=1/></Folder></Folders>\r\n</XML>\r\n' >bare.col
printf '<XML><HTMLHelpCollection/></XML>' >nofolders.col

# file | exit status | the diagnostics, one "LINE:COL severity CODE" per line
CASES=(
  "clean.dat|0|"
  "clean.col|0|"
  "lower.col|0|"
  "bare.col|0|"
  "no-section.dat|1|2:3 error 401"
  "collections.dat|1|5:7 error 402
5:19 error 403
6:50 error 406"
  "titles.dat|1|9:23 error 405
11:7 warning 454
11:23 error 404
12:7 error 402
12:23 error 402
12:40 error 404"
  "histories.dat|1|9:9 warning 451
10:9 warning 452
11:23 error 408
15:17 warning 453
15:40 error 403
16:7 error 402"
  "twins.col|0|5:4 warning 456"
  "folders.col|1|4:4 error 402
4:12 error 403
5:4 warning 455"
  "entries.col|1|4:4 error 407
5:12 warning 457
5:60 warning 459
6:66 warning 458"
  "other.xml|1|1:1 error 400"
  "nofolders.col|1|1:6 error 401"
)
for entry in "${CASES[@]}"; do
  IFS='|' read -r file status _ <<<"$entry"
  expected="${entry#*|*|}"
  case_name "lint $file"
  run lint "$file"
  # Each line: FILE:LINE:COL: severity CODE: text.
  got="$(printf '%s\n' "$ERR" | sed -nE "s/^${file//./\\.}:([0-9]+:[0-9]+): (error|warning) ([0-9]+): .*/\\1 \\2 \\3/p")"
  CHECKS=$((CHECKS + 1))
  [[ "$got" == "$expected" ]] || fail "diagnostics: got [$got], expected [$expected]"
  CHECKS=$((CHECKS + 1))
  [[ "$(printf '%s' "$ERR" | grep -c .)" == "$(printf '%s' "$expected" | grep -c .)" ]] ||
    fail "lines not in the FILE:LINE:COL form"
  expect_rc "$status"
done

case_name "lint, the texts name what is wrong"
run lint titles.dat histories.dat
expect_rc 1
expect_err_has "titles.dat:9:23: error 405: DocCompId ${K1,,} again (first at line 7): the library finds only the first."
expect_err_has "titles.dat:12:7: error 402: 'DocCompilation' without 'DocCompId'."
expect_err_has "titles.dat:12:40: error 404: 'TitleLocation' needs a text value (value=\"...\")."
expect_err_has "histories.dat:9:9: warning 451: A second 'LocationHistory' for collection 1 (first at line 8): the library uses only the first."
expect_err_has "histories.dat:10:9: warning 452: 'LocationHistory' for collection 4, which 'Collections' does not list."
expect_err_has "histories.dat:15:17: warning 453: LocName \"disc\" again (first at line 14): the library finds only the first."

case_name "lint, several files: each one's findings, exit 1 when one has an error"
run lint clean.dat twins.col clean.col
expect_rc 0
expect_err_lines 1
run lint clean.dat other.xml
expect_rc 1
expect_err_lines 1
run lint other.xml missing.col clean.col
expect_rc 1
expect_err_has "shelver: cannot read missing.col: No such file or directory"

case_name "lint --json, several files"
run --json lint twins.col other.xml
expect_rc 1
expect_err_is ""
expect_json 'j["files"] == ["twins.col", "other.xml"] and "file" not in j'
expect_json '[(d["file"], d["code"], d["severity"]) for d in j["diagnostics"]] == [("twins.col", 456, "warning"), ("other.xml", 400, "error")]'
expect_json 'j["diagnostics"][0]["line"] == 5 and j["diagnostics"][0]["column"] == 4'

finish
