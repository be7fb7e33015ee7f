#!/usr/bin/env bash
# lint and fmt: diagnostics in the FILE:LINE:COL form, exit statuses, the
# library's layout byte for byte, --check, and --in-place replacing a file
# only when it parses.
# shellcheck source=tests/host/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

EXAMPLES="$SOURCE_DIR/examples/prefix/drive_c/ProgramData/Microsoft/HTML Help"
cp "$EXAMPLES/hhcolreg.dat" "$EXAMPLES/MSDNEX.col" "$EXAMPLES/MSDNTOOLS.col" .

printf '<a>\n<b></a>\n' >mismatch.xml
printf '</x><a/>' >stray.xml
printf '<a>&x\x80y;</a>' >entity.xml
printf '<a  v=1 t="x"><b/>hi</a>' >loose.xml
printf '<a v=1 t="x">\r\n   <b/>\r\n   hi\r\n</a>\r\n' >expected.xml
printf '' >empty.xml
printf '  \r\n' >blank.xml

# Each case: the file, the exit status, and a pattern for the whole of
# standard error (empty: nothing).
LINT_CASES=(
  "hhcolreg.dat|0|"
  "MSDNEX.col|0|"
  "empty.xml|1|empty.xml:1:1: error 400: .*: no element\."
  "mismatch.xml|1|mismatch.xml:2:[0-9]+: error 107: Expecting end tag 'b'\. Found end tag 'a' instead\."
  # Two lines: the parser's warning, then lint's finding (. takes the line end).
  "stray.xml|1|stray.xml:1:[0-9]+: warning 201: Unexpected end tag 'x'\..stray.xml:1:5: error 400: .* the first element is 'a'\."
  "missing.xml|1|shelver: cannot read missing.xml: No such file or directory"
)
for entry in "${LINT_CASES[@]}"; do
  IFS='|' read -r file status pattern <<<"$entry"
  case_name "lint $file"
  run lint "$file"
  expect_rc "$status"
  expect_out_is ""
  CHECKS=$((CHECKS + 1))
  if [[ -z "$pattern" ]]; then
    [[ -z "$ERR" ]] || fail "unexpected diagnostics"
  else
    [[ "$ERR" =~ ^${pattern}$ ]] || fail "stderr does not match: $pattern"
  fi
done

case_name "lint --json"
run --json lint mismatch.xml
expect_rc 1
expect_err_is ""
expect_json 'j["operation"] == "lint" and j["result"] is False and j["file"] == "mismatch.xml"'
expect_json 'j["diagnostics"][0]["code"] == 107 and j["diagnostics"][0]["severity"] == "error"'
expect_json 'j["diagnostics"][0]["line"] == 2 and len(j["diagnostics"]) == 1'

case_name "lint --json, a byte from 128 up"
run --json lint entity.xml
# Not a help file (400), which comes after the parser's warning.
expect_rc 1
# Plain ASCII: the byte 0x80 is the Windows-1252 euro sign.
expect_out_has "'&x\\u20acy;'"
expect_json 'j["result"] is False and j["diagnostics"][0]["code"] == 108'
expect_json 'j["diagnostics"][0]["text"] == "Bad character entity \u0027&x\u20acy;\u0027 encountered."'

case_name "fmt to standard output"
run_raw fmt loose.xml
expect_rc 0
expect_same_file expected.xml "$SCRATCH/.out"

for file in hhcolreg.dat MSDNEX.col MSDNTOOLS.col expected.xml empty.xml; do
  case_name "fmt --check $file"
  run fmt --check "$file"
  expect_rc 0
  expect_out_is ""
  expect_err_is ""
done

for file in loose.xml blank.xml; do
  case_name "fmt --check $file"
  cp "$file" before
  run fmt --check "$file"
  expect_rc 1
  expect_err_is "shelver: $file: not in the library's layout"
  expect_same_file before "$file"
done

case_name "fmt --check prints a unified diff"
run_raw fmt --check loose.xml
expect_rc 1
# CR LF: the formatted lines end as the library writes them.
printf -- '--- loose.xml\n+++ loose.xml\n@@ -1 +1,4 @@\n-<a  v=1 t="x"><b/>hi</a>\n\\ No newline at end of file\n+<a v=1 t="x">\r\n+   <b/>\r\n+   hi\r\n+</a>\r\n' >diff.expected
expect_same_file diff.expected "$SCRATCH/.out"
# Between unchanged lines: three lines of context, and hunks of their own
# when the changes lie far apart.
cp MSDNEX.col far.col
sed -i -e '2s/^   </  </' -e '$s/^<\/XML>/<\/XML >/' far.col
run fmt --check far.col
expect_rc 1
CHECKS=$((CHECKS + 1))
[[ "$(printf '%s\n' "$OUT" | grep -c '^@@ ')" == 2 ]] || fail "not two hunks"
expect_out_has $'@@ -1,5 +1,5 @@\n <XML>\n-  <HTMLHelpCollection>\n+   <HTMLHelpCollection>'
run --quiet fmt --check far.col
expect_rc 1
expect_out_is ""

case_name "fmt --check --json"
run --json fmt --check loose.xml
expect_rc 1
expect_json 'j["operation"] == "fmt" and j["result"] is False and j["formatted"] is False'
expect_json 'j["diff"].startswith("--- loose.xml\n+++ loose.xml\n@@ -1 +1,4 @@\n")'
run --json fmt --check expected.xml
expect_rc 0
expect_json 'j["formatted"] is True and j["diff"] is None'

case_name "fmt and lint read standard input for -"
"${EMULATOR[@]}" "$SHELVER_BIN" fmt - <loose.xml >stdin.out 2>/dev/null
CHECKS=$((CHECKS + 1))
cmp -s expected.xml stdin.out || fail "fmt - differs from fmt FILE"
"${EMULATOR[@]}" "$SHELVER_BIN" lint - hhcolreg.dat <stray.xml >/dev/null 2>"$SCRATCH/.err"
RC=$?
ERR="$(tr -d '\r' <"$SCRATCH/.err")"
expect_rc 1
expect_err_has "<stdin>:1:5: error 400: "

case_name "fmt --in-place"
cp loose.xml inplace.xml
run fmt --in-place inplace.xml
expect_rc 0
expect_out_is ""
expect_same_file expected.xml inplace.xml
run fmt --check inplace.xml
expect_rc 0

case_name "fmt --in-place, already in layout"
cp MSDNEX.col same.col
run fmt --in-place same.col
expect_rc 0
expect_same_file MSDNEX.col same.col

case_name "fmt --in-place, a file that does not parse"
cp mismatch.xml broken.xml
run fmt --in-place broken.xml
expect_rc 1
expect_err_has "broken.xml:2:"
expect_err_has "shelver: broken.xml: does not parse; nothing written"
expect_same_file mismatch.xml broken.xml

case_name "fmt --in-place, white space only"
cp blank.xml blank2.xml
run fmt --in-place blank2.xml
expect_rc 1
expect_same_file blank.xml blank2.xml

case_name "fmt, a missing file"
run fmt missing.xml
expect_rc 1
expect_err_is "shelver: cannot read missing.xml: No such file or directory"

finish
