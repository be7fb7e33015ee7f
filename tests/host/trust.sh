#!/usr/bin/env bash
# The command at its edges: nothing lost on a bad input, a reason for every
# failure, one meaning per option, the question asked answered; doctor's
# findings and backups; arguments in a locale that is not UTF-8; and an
# interrupt pinned inside the save window.
# shellcheck source=tests/host/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

make_widget_prefix
WHELP="C:\\ProgramData\\Microsoft\\HTML Help\\"
TOOLS='collection 3 (MSDN Tools - Example Edition)'
FILES=(MSDNEX.col MSDNTOOLS.col hhcolreg.dat)
K53='{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A53}'
export LC_ALL=C.UTF-8

restore() {
  chmod -R u+w "$HELPDIR" 2>/dev/null
  rm -rf "$HELPDIR"
  cp -R "$PRISTINE" "$HELPDIR"
}
expect_pristine() {
  local file
  for file in "${FILES[@]}"; do
    expect_same_file "$PRISTINE/$file" "$HELPDIR/$file"
  done
}
# Every regular file of the help folder as it was in the folder given.
expect_as_before() {
  local file
  for file in "${FILES[@]}"; do
    [[ -f "$1/$file" && ! -L "$1/$file" ]] && expect_same_file "$1/$file" "$HELPDIR/$file"
  done
}

# --- fmt --in-place never loses a file ---------------------------------------
DAT="$PRISTINE/hhcolreg.dat"
iconv -f WINDOWS-1252 -t UTF-16 "$DAT" >utf16.dat
python3 -c 'import random, sys; random.seed(24); sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(3000)))' >random.dat
head -c 2000 "$DAT" >truncated.dat
mkdir folder.dat
ln -s loop.dat loop.dat
# file | the reason
FMT_CASES=(
  "utf16.dat|shelver: utf16.dat: holds a 0 byte at offset 3: not a text file of the library's (UTF-16? binary?); nothing written"
  "random.dat|shelver: random.dat: holds a 0 byte at offset *: not a text file of the library's (UTF-16? binary?); nothing written"
  "truncated.dat|*error 107: *shelver: truncated.dat: does not parse; nothing written"
  "folder.dat|shelver: cannot read folder.dat: Is a directory"
  "loop.dat|shelver: cannot read loop.dat: Too many levels of symbolic links"
)
for entry in "${FMT_CASES[@]}"; do
  IFS='|' read -r file reason <<<"$entry"
  [[ -f "$file" ]] && cp "$file" "$file.before"
  for form in "--in-place" "--check" ""; do
    case_name "fmt $form $file"
    run fmt $form "$file"
    expect_rc 1
    expect_err_like "$reason"
    [[ -f "$file.before" ]] && expect_same_file "$file.before" "$file"
  done
  case_name "--json fmt --in-place $file"
  run --json fmt --in-place "$file"
  expect_rc 1
  expect_json 'j["result"] is False and j["reason"] is not None'
done
case_name "fmt --in-place of a file it can write back"
sed 's/^   //' "$DAT" >relaid.dat
run fmt --in-place relaid.dat
expect_rc 0
expect_same_file "$DAT" relaid.dat

# --- Refusals: the status, one reason, the files as before ---------------------
none() { :; }
in_one() { run "${P[@]}" -q install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K" --collection 1; }
read_only_col() { chmod a-w "$HELPDIR/MSDNTOOLS.col"; }
dat_folder() { rm "$HELPDIR/hhcolreg.dat" && mkdir "$HELPDIR/hhcolreg.dat"; }
dat_loop() { rm "$HELPDIR/hhcolreg.dat" && ln -s hhcolreg.dat "$HELPDIR/hhcolreg.dat"; }
col_loop() { rm "$HELPDIR/MSDNTOOLS.col" && ln -s MSDNTOOLS.col "$HELPDIR/MSDNTOOLS.col"; }
col_empty() { : >"$HELPDIR/MSDNTOOLS.col"; }
col_folder() { rm "$HELPDIR/MSDNTOOLS.col" && mkdir "$HELPDIR/MSDNTOOLS.col"; }
col_truncated() { head -c 300 "$PRISTINE/MSDNTOOLS.col" >"$HELPDIR/MSDNTOOLS.col"; }
in_one_col3_truncated() { in_one && col_truncated; }
col_no_folders() { printf '<XML>\r\n<HTMLHelpCollection>\r\n</HTMLHelpCollection>\r\n</XML>\r\n' >"$HELPDIR/MSDNTOOLS.col"; }
# Registered in both files, then one of them read-only: the other must not
# change either (all or nothing, a save put back).
in_three() { run "${P[@]}" -q install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K"; }
in_three_col_read_only() { in_three && chmod a-w "$HELPDIR/MSDNTOOLS.col"; }
in_three_dat_read_only() { in_three && chmod a-w "$HELPDIR/hhcolreg.dat"; }
# An earlier folder "Visual Tools" shadows the one holding K53's entry: no
# search of that path reaches the entry, so remove must not clean
# hhcolreg.dat alone.
shadowed_entry() {
  python3 - "$HELPDIR" <<'PY'
import sys
path = sys.argv[1] + "/MSDNTOOLS.col"
col = open(path, "rb").read()
shadow = (b"         <Folder>\r\n            <TitleString value=\"Visual Tools\"/>\r\n"
          b"            <Folder>\r\n               <TitleString value=\"Old\"/>\r\n"
          b"               <Folder>\r\n                  <TitleString value=\"Notes\"/>\r\n"
          b"               </Folder>\r\n            </Folder>\r\n         </Folder>\r\n")
open(path, "wb").write(col.replace(b"      <Folders>\r\n", b"      <Folders>\r\n" + shadow, 1))
PY
}
# K53's entry moved directly under Folders: an entry, but one no contents
# path reaches, so a remove with or without a path must change nothing.
entry_under_folders() {
  python3 - "$HELPDIR" <<'PY'
import sys
path = sys.argv[1] + "/MSDNTOOLS.col"
col = open(path, "rb").read()
entry = (b"            <Folder>\r\n"
         b"               <TitleString value=\"={6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A53}\"/>\r\n"
         b"               <FolderOrder value=1/>\r\n"
         b"               <LangId value=1033/>\r\n"
         b"            </Folder>\r\n")
assert entry in col
col = col.replace(entry, b"", 1)
open(path, "wb").write(col.replace(b"      <Folders>\r\n", b"      <Folders>\r\n" + entry, 1))
PY
}
NO_DAT="no help registry: cannot read ${WHELP}hhcolreg.dat (*)"
NOR=" (nor C:\\windows\\Help\\hhcolreg.dat (*): No such file or directory)"
# setup | arguments, separated by ';' | status | standard error
REFUSALS=(
  "none|remove;--key;$K;--collection;-1|2|shelver: remove: --collection needs a collection number (0 or more), not '-1'; every collection is --all (see 'shelver --help')"
  "none|list;--collection=-2|2|shelver: list: --collection needs a collection number (0 or more), not '-2' (see 'shelver --help')"
  "none|-q;--quiet;check;--key;$K|2|shelver: --quiet given twice (see 'shelver --help')"
  "none|location;install;--ref;L1|2|shelver: location install: --title-location is required (see 'shelver --help')
usage: shelver location install --ref REF --title-location FILE [--title TEXT] [--volume LABEL] [options]"
  "none|instal;--contents;X|2|shelver: unknown command 'instal' (did you mean 'install'?) (see 'shelver --help')"
  "none|install;--contnts;X|2|shelver: install: unknown option '--contnts' (did you mean '--contents'?) (see 'shelver --help')"
  "none|install;--contents;X;--chm;/home/me/x.chm;--chi;/home/me/x.chi|2|shelver: install: --chm /home/me/x.chm is a host path outside the Wine prefix; give the title's Windows path (see 'shelver --help')"
  "in_one|check;--key;$K;--collection;3|1|shelver: $K is registered in ${WHELP}hhcolreg.dat, but not in $TOOLS (its collections: 1)"
  "in_one|check;--key;$K;--collection;99|1|shelver: collection 99 does not exist (collections: 1 (MSDNEX.col), 3 (MSDNTOOLS.col))"
  "none|remove;--key;$K;--strict|1|shelver: $K not registered: nothing removed from $TOOLS"
  "in_one|remove;--key;$K;--collection;3;--strict|1|shelver: $K not registered: nothing removed from $TOOLS"
  "none|remove;--key;$K;--all;--strict|1|shelver: $K not registered: nothing removed from any collection"
  "read_only_col|install;--contents;$CONTENTS;--key;$K|1|shelver: cannot write ${WHELP}MSDNTOOLS.col (*): Permission denied (the file is read-only)"
  "none|install;--contents;Widget SDK\\say \"hi\" 'you';--key;$K|1|shelver: cannot install under \"Widget SDK\\say \"hi\" 'you'\": folder 2 holds both quote characters"
  "read_only_col|install;--contents;$CONTENTS;--chm;$CHM;--chi;$CHI;--key;$K|1|shelver: cannot write ${WHELP}MSDNTOOLS.col (*): Permission denied (the file is read-only)"
  "in_three_col_read_only|remove;--key;$K|1|shelver: cannot write ${WHELP}MSDNTOOLS.col (*): Permission denied (the file is read-only)"
  "in_three_dat_read_only|remove;--key;$K|1|shelver: cannot write ${WHELP}hhcolreg.dat (*): Permission denied (the file is read-only)"
  "in_three_dat_read_only|install;--contents;Widget SDK\\Other;--chm;$CHM;--chi;$CHI;--key;$K|1|shelver: cannot write ${WHELP}hhcolreg.dat (*): Permission denied (the file is read-only)"
  "dat_folder|info|1|shelver: ${NO_DAT}: Is a directory${NOR}"
  "dat_folder|list|1|shelver: ${NO_DAT}: Is a directory${NOR}"
  "dat_folder|doctor|1|shelver: ${NO_DAT}: Is a directory${NOR}"
  "dat_loop|check;--key;$K|1|shelver: ${NO_DAT}: Too many levels of symbolic links${NOR}"
  "shadowed_entry|remove;--key;$K53|1|shelver: the title entry of $K53 in ${WHELP}MSDNTOOLS.col (*) stands under \"Visual Tools\", where no search of that path reaches it (an earlier folder of the same title); nothing removed from $TOOLS"
  "entry_under_folders|remove;--key;$K53;--collection;3|1|shelver: the title entry of $K53 in ${WHELP}MSDNTOOLS.col (*) stands directly under the collection's Folders, where no contents path reaches it; nothing removed from $TOOLS"
  "entry_under_folders|remove;--key;$K53;--contents;Debugging|1|shelver: remove failed: Title entry stands directly under the collection's Folders, where no contents path reaches it - nothing removed"
  "shadowed_entry|remove;--key;$K53;--contents;Visual Tools|1|shelver: remove failed: Title entry stands under \"Visual Tools\", where no search of that path reaches it - nothing removed"
  "col_loop|tree|1|shelver: cannot read ${WHELP}MSDNTOOLS.col (*): Too many levels of symbolic links"
  "dat_folder|remove;--key;$K;--all|1|shelver: ${NO_DAT}: Is a directory${NOR}"
  "in_one_col3_truncated|remove;--key;$K;--all|1|shelver: cannot read the collection file ${WHELP}MSDNTOOLS.col (*) to find the title entry: it does not parse; nothing removed from $TOOLS"
  "col_empty|install;--contents;$CONTENTS;--key;$K|1|shelver: the collection file ${WHELP}MSDNTOOLS.col (*) holds no document"
  "col_folder|install;--contents;$CONTENTS;--chm;$CHM;--chi;$CHI;--key;$K|1|shelver: cannot read the collection file ${WHELP}MSDNTOOLS.col (*): Is a directory"
  "col_truncated|remove;--key;$K53;--contents;Visual Tools|1|shelver: the collection file ${WHELP}MSDNTOOLS.col (*) does not parse: line *, column *: error *"
  "col_no_folders|install;--contents;$CONTENTS;--key;$K|1|shelver: the collection file ${WHELP}MSDNTOOLS.col (*) has no XML\\HTMLHelpCollection\\Folders element"
)
for entry in "${REFUSALS[@]}"; do
  IFS='|' read -r setup argtext status reason <<<"${entry%%$'\n'*}"
  [[ "$entry" == *$'\n'* ]] && reason+=$'\n'"${entry#*$'\n'}"
  IFS=';' read -r -a args <<<"$argtext"
  case_name "$setup: ${args[*]}"
  restore
  "$setup"
  rm -rf "$SCRATCH/before"
  cp -R "$HELPDIR" "$SCRATCH/before"
  run "${P[@]}" "${args[@]}"
  expect_rc "$status"
  expect_out_is ""
  expect_err_like "$reason"
  expect_as_before "$SCRATCH/before"
  # The same reason in JSON.
  if [[ "$status" == 1 ]]; then
    export REASON="$ERR"
    run "${P[@]}" --json "${args[@]}"
    expect_err_is ""
    expect_json '"shelver: " + j["reason"] == __import__("os").environ["REASON"]'
  fi
done
restore

# --- Successes that say what they did ---------------------------------------------
case_name "remove what is not there: said, nothing changed, exit 0"
run "${P[@]}" remove --key "$K"
expect_rc 0
expect_err_is ""
expect_out_is "$K not registered: nothing removed from $TOOLS"
run "${P[@]}" remove --key "$K" --all
expect_rc 0
expect_out_is "$K not registered: nothing removed from any collection"
expect_pristine

case_name "remove --all: only where the title was"
in_one
run "${P[@]}" remove --key "$K" --all --strict
expect_rc 0
expect_out_is "removed $K from collection 1 (MSDN Library - Example Edition): removed from hhcolreg.dat, its entry under \"$CONTENTS\" deleted from MSDNEX.col"
expect_pristine

case_name "remove --all: only where the title was, the later collection"
run "${P[@]}" -q install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K"
run "${P[@]}" remove --key "$K" --all
expect_rc 0
expect_out_is "removed $K from $TOOLS: removed from hhcolreg.dat, its entry under \"$CONTENTS\" deleted from MSDNTOOLS.col"
expect_pristine

case_name "check --key --collection: the collection asked"
in_one
run "${P[@]}" check --key "$K" --collection 1
expect_rc 0
expect_out_is "$K is registered in collection 1 (MSDN Library - Example Edition)"
run "${P[@]}" check --key "$K"
expect_rc 0
expect_out_is "$K is registered"
restore

case_name "location install keeps what is not given"
run "${P[@]}" location install --ref L1 --title "Widget Disc" --volume WIDGET_1 --title-location "$CHM"
expect_out_is "Location L1 added in hhcolreg.dat"
run "${P[@]}" location install --ref l1 --title-location 'D:\Help\w.chm'
expect_rc 0
expect_out_is "Location l1 updated in hhcolreg.dat (kept its title \"Widget Disc\" and volume \"WIDGET_1\")"
run "${P[@]}" --json list
LOCATION="$(python3 - "$HELPDIR/hhcolreg.dat" <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read().decode("cp1252")
block = re.search(r'<LocName value="L1"/>(.*?)</Location>', text, re.S | re.I).group(1)
print(" ".join(re.findall(r'value="([^"]*)"', block)))
PY
)"
CHECKS=$((CHECKS + 1))
[[ "$LOCATION" == 'Widget Disc D:\Help\ WIDGET_1' ]] || fail "the Location holds: $LOCATION"
run "${P[@]}" location install --ref L1 --title-location 'D:\Help\w.chm' --title ""
expect_out_is "Location L1 updated in hhcolreg.dat (kept its volume \"WIDGET_1\")"
CHECKS=$((CHECKS + 1))
grep -q '<TitleString value=""/>' "$HELPDIR/hhcolreg.dat" || fail "--title \"\" did not clear the title"
restore

case_name "--backup and --rebuild-index: the summary names them"
run "${P[@]}" install --contents "$CONTENTS" --key "$K" --backup --rebuild-index
expect_rc 0
expect_out_is "installed $K in $TOOLS: hhcolreg.dat not changed (no --chm and --chi), its entry under \"$CONTENTS\" in MSDNTOOLS.col (2 new folders); backups made: \"Copy of MSDNTOOLS.col\", \"Copy of hhcolreg.dat\"; no index MSDNTOOLS.chw to delete"
expect_same_file "$PRISTINE/MSDNTOOLS.col" "$HELPDIR/Copy of MSDNTOOLS.col"
printf 'index' >"$HELPDIR/MSDNTOOLS.chw"
run "${P[@]}" remove --key "$K" --rebuild-index
expect_rc 0
expect_out_is "removed $K from $TOOLS: not in hhcolreg.dat, its entry under \"$CONTENTS\" deleted from MSDNTOOLS.col; index deleted: MSDNTOOLS.chw"
CHECKS=$((CHECKS + 1))
[[ ! -e "$HELPDIR/MSDNTOOLS.chw" ]] || fail "the index is still there"
restore

case_name "a host path inside the prefix is its Windows path"
run "${P[@]}" install --contents "$CONTENTS" --key "$K" \
  --chm "$PREFIX/drive_c/Program Files/Widget SDK/Help/widgets.chm" \
  --chi "$PREFIX/dosdevices/c:/Program Files/Widget SDK/Help/widgets.chi"
expect_rc 0
CHECKS=$((CHECKS + 1))
if ! grep -qF "<TitleLocation value=\"$CHM\"/>" "$HELPDIR/hhcolreg.dat" ||
  ! grep -qF "<IndexLocation value=\"$CHI\"/>" "$HELPDIR/hhcolreg.dat"; then
  fail "the host paths were not made Windows paths of drive C:"
fi
restore

case_name "a host path in a prefix whose name is not ASCII keeps every character"
ln -s "$PREFIX" "$SCRATCH/préfixe"
LC_ALL=C.UTF-8 run --prefix "$SCRATCH/préfixe" install --contents "$CONTENTS" --key "$K" \
  --chm "$SCRATCH/préfixe/drive_c/Program Files/Widget SDK/Help/widgets.chm" \
  --chi "$SCRATCH/préfixe/drive_c/Program Files/Widget SDK/Help/widgets.chi"
expect_rc 0
CHECKS=$((CHECKS + 1))
if ! grep -qF "<TitleLocation value=\"$CHM\"/>" "$HELPDIR/hhcolreg.dat" ||
  ! grep -qF "<IndexLocation value=\"$CHI\"/>" "$HELPDIR/hhcolreg.dat"; then
  fail "the host paths lost characters on their way to Windows paths"
fi
rm "$SCRATCH/préfixe"
restore

case_name "--json: the reason of the command's own failures"
run --json lint missing.dat
expect_rc 1
expect_json 'j["reason"] == "cannot read missing.dat: No such file or directory"'
run "${P[@]}" --json list --collection 7
expect_json 'j["reason"] == "no collection 7 (collections: 1, 3)"'

# --- doctor ----------------------------------------------------------------------
# A title entry at the top of MSDNTOOLS.col that nobody registered, a second
# entry of K53 under Debugging, and a LocationRef naming no Location.
plant_findings() {
  python3 - "$HELPDIR" "$K53" <<'PY'
import sys
folder, key = sys.argv[1], sys.argv[2].encode()
def entry(k, indent):
    pad = b" " * indent
    return (pad + b"<Folder>\r\n" + pad + b"   <TitleString value=\"=" + k + b"\"/>\r\n" +
            pad + b"   <FolderOrder value=9/>\r\n" + pad + b"</Folder>\r\n")
col = open(folder + "/MSDNTOOLS.col", "rb").read()
col = col.replace(b"      <Folders>\r\n",
                  b"      <Folders>\r\n" + entry(b"{AAAAAAAA-0000-4000-8000-0000000000A1}", 9), 1)
debugging = b"<TitleString value=\"Debugging\"/>\r\n"
col = col.replace(debugging, debugging + entry(key, 12), 1)
open(folder + "/MSDNTOOLS.col", "wb").write(col)
dat = open(folder + "/hhcolreg.dat", "rb").read()
at = dat.index(b"<DocCompId value=\"" + key + b"\"/>")
dat = dat[:at] + dat[at:].replace(b"<LocationRef value=\"\"/>", b"<LocationRef value=\"GONE-DISC\"/>", 1)
open(folder + "/hhcolreg.dat", "wb").write(dat)
PY
}
case_name "doctor: at the top, a second title entry, a Location that is not there"
plant_findings
run "${P[@]}" doctor
expect_rc 1
expect_out_is "no-doccompilation: MSDNTOOLS.col has a title entry for {AAAAAAAA-0000-4000-8000-0000000000A1} at the top but hhcolreg.dat does not register it in collection 3
duplicate-title-entry: MSDNTOOLS.col has a second title entry for $K53 under \"Debugging\" (the first is under \"Visual Tools\")
missing-location: $K53 refers to the Location \"GONE-DISC\", which hhcolreg.dat does not have
1 of 3 can be mended with 'shelver doctor --fix'."
run "${P[@]}" --json doctor
expect_json '[f["code"] for f in j["findings"]] == ["no-doccompilation", "duplicate-title-entry", "missing-location"]'
expect_json 'j["reason"] == "3 problems found" and j["findings"][2]["location"] == "GONE-DISC"'
restore

# Each kind of finding doctor --fix mends, alone: every file it changed has
# its backup, and the backup holds the file as it was before.
only_no_title_entry() {
  run "${P[@]}" -q install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K"
  cp "$PRISTINE/MSDNTOOLS.col" "$HELPDIR/"
}
only_no_doccompilation() {
  run "${P[@]}" -q install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K"
  cp "$PRISTINE/hhcolreg.dat" "$HELPDIR/"
}
only_unused_location() { run "${P[@]}" -q location install --ref SPARE --title-location "$CHM"; }
# A second entry of K53, which hhcolreg.dat registers with its first under
# Visual Tools.
only_duplicate_title_entry() {
  python3 - "$HELPDIR" "$K53" <<'PY'
import sys
folder, key = sys.argv[1], sys.argv[2].encode()
pad = b" " * 12
entry = (pad + b"<Folder>\r\n" + pad + b"   <TitleString value=\"=" + key + b"\"/>\r\n" +
         pad + b"</Folder>\r\n")
col = open(folder + "/MSDNTOOLS.col", "rb").read()
debugging = b"<TitleString value=\"Debugging\"/>\r\n"
open(folder + "/MSDNTOOLS.col", "wb").write(col.replace(debugging, debugging + entry, 1))
PY
}
for kind in no_title_entry no_doccompilation unused_location duplicate_title_entry; do
  case_name "doctor --fix, $kind alone"
  restore
  "only_$kind"
  rm -f "$HELPDIR/Copy of "*
  rm -rf "$SCRATCH/before"
  cp -R "$HELPDIR" "$SCRATCH/before"
  run "${P[@]}" doctor --fix
  expect_rc 0
  expect_out_has "fixed ${kind//_/-}: "
  for file in "${FILES[@]}"; do
    cmp -s "$SCRATCH/before/$file" "$HELPDIR/$file" && continue
    CHECKS=$((CHECKS + 1))
    [[ -f "$HELPDIR/Copy of $file" ]] || fail "$file changed without a backup"
    expect_same_file "$SCRATCH/before/$file" "$HELPDIR/Copy of $file"
  done
done

case_name "doctor --fix deletes a second title entry alone"
restore
only_duplicate_title_entry
run "${P[@]}" doctor --fix
expect_rc 0
expect_out_has "fixed duplicate-title-entry: deleted the second title entry of $K53 under \"Debugging\" from MSDNTOOLS.col"
expect_same_file "$PRISTINE/hhcolreg.dat" "$HELPDIR/hhcolreg.dat"
expect_same_file "$PRISTINE/MSDNTOOLS.col" "$HELPDIR/MSDNTOOLS.col"
CHECKS=$((CHECKS + 1))
[[ ! -e "$HELPDIR/Copy of hhcolreg.dat" ]] || fail "hhcolreg.dat was backed up though left alone"
restore

case_name "doctor's backup of a read-only file can be written"
restore
only_no_doccompilation
chmod a-w "$HELPDIR/MSDNTOOLS.col"
run "${P[@]}" doctor --fix
CHECKS=$((CHECKS + 1))
[[ -n "$(find "$HELPDIR/Copy of MSDNTOOLS.col" -perm -u+w)" ]] || fail "the backup is read-only"
run "${P[@]}" doctor --fix
expect_out_lacks "cannot back up"
expect_err_lacks() { CHECKS=$((CHECKS + 1)); [[ "$ERR" != *"$1"* ]] || fail "stderr holds: $1"; }
expect_err_lacks "cannot back up"
restore

# --- The manual's FILES section is true ---------------------------------------------
case_name "the lock file the manual names"
run "${P[@]}" check --key "$K53"
LOCK="$(sed -n '/^\.SH FILES/,/^\.SH /p' "$SOURCE_DIR/doc/shelver.1" |
  sed -n 's#.*\(drive_c/[^ ]*\.lock\).*#\1#p' | tr -d "\\\\" | head -n 1)"
CHECKS=$((CHECKS + 1))
[[ -n "$LOCK" && -f "$PREFIX/$LOCK" ]] || fail "the manual's lock file ($LOCK) is not in the prefix"

# --- A locale that is not UTF-8 --------------------------------------------------------
# Arguments in Latin-1 reach the files in Windows-1252 and come back in
# Latin-1: each direction of the conversion is seen.
# shellcheck source=scripts/packages.sh
source "$SOURCE_DIR/scripts/packages.sh"
apt_install locales
case_name "Latin-1: install, check, list"
mkdir -p "$SCRATCH/locales"
localedef -i fr_FR -f ISO-8859-1 "$SCRATCH/locales/fr_FR.ISO-8859-1" 2>/dev/null
CHECKS=$((CHECKS + 1))
[[ "$(LOCPATH="$SCRATCH/locales" LC_ALL=fr_FR.ISO-8859-1 locale charmap 2>/dev/null)" == ISO-8859-1 ]] ||
  fail "no Latin-1 locale could be made"
# The locale is the command's only: bash itself stays in UTF-8.
latin1() {
  LOCPATH="$SCRATCH/locales" LC_ALL=fr_FR.ISO-8859-1 "$SHELVER_BIN" "$@" \
    >"$SCRATCH/.out" 2>"$SCRATCH/.err"
  RC=$?
  OUT="$(cat "$SCRATCH/.out")"
  ERR="$(cat "$SCRATCH/.err")"
}
REF=$'Widget SDK\\R\xe9f\xe9rence'
latin1 "${P[@]}" install --contents "$REF" --chm "$CHM" --chi "$CHI" --key "$K"
expect_rc 0
expect_out_is "installed $K in $TOOLS: added to hhcolreg.dat, its entry under \"$REF\" in MSDNTOOLS.col (2 new folders)"
CHECKS=$((CHECKS + 1))
grep -q $'"R\xe9f\xe9rence"' "$HELPDIR/MSDNTOOLS.col" || fail "the .col file does not hold Windows-1252 bytes"
latin1 "${P[@]}" check --contents "$REF" --key "$K"
expect_rc 0
expect_out_is "level: 3"$'\n'"key: $K"
latin1 "${P[@]}" list --collection 3
expect_out_has "collection 3, contents \"$REF\""
# A Latin-1 character that Windows-1252 lacks is refused with its name.
latin1 "${P[@]}" check --contents $'caf\xe9 \x85'
expect_rc 2
expect_err_has "check: --contents: '"$'\x85'"' (U+0085) cannot be written in Windows-1252"
latin1 "${P[@]}" -v check --contents $'caf\xe9'
expect_out_has $'Contents\t\t: caf\xe9'
restore

# --- An interrupt inside the save window -------------------------------------------------
# The preloaded shim sends SIGTERM as the first help file is put in place:
# the command finishes both saves, then ends by the signal.
case_name "SIGTERM during the saves: both files saved, then 143"
CHECKS=$((CHECKS + 1))
[[ -f "${SHELVER_SIGNAL_IN_SAVE:-}" ]] || fail "SHELVER_SIGNAL_IN_SAVE names no shim"
LD_PRELOAD="${SHELVER_SIGNAL_IN_SAVE:-}" ASAN_OPTIONS=verify_asan_link_order=0 \
  "$SHELVER_BIN" "${P[@]}" install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" --key "$K" \
  >"$SCRATCH/.out" 2>"$SCRATCH/.err"
RC=$?
expect_rc 143
CHECKS=$((CHECKS + 1))
if ! grep -q "$K" "$HELPDIR/hhcolreg.dat" || ! grep -q "=$K" "$HELPDIR/MSDNTOOLS.col"; then
  fail "the title is not in both files"
fi
LD_PRELOAD="${SHELVER_SIGNAL_IN_SAVE:-}" ASAN_OPTIONS=verify_asan_link_order=0 \
  "$SHELVER_BIN" "${P[@]}" remove --key "$K" >"$SCRATCH/.out" 2>"$SCRATCH/.err"
RC=$?
expect_rc 143
expect_pristine

finish
