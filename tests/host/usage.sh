#!/usr/bin/env bash
# Usage errors, --help and --version: exit status 2 with one line on
# standard error, before the library is loaded or any file is touched.
# shellcheck source=tests/host/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

K='{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}'
# Each case: the expected part of the reason, the arguments, and the usage
# line that follows the reason when a required option is missing.
CASES=(
  "a command is required|"
  "unknown command 'frobnicate'|frobnicate"
  "unknown option '-x'|-x info"
  "info: unknown option '--collection'|info --collection 1"
  "install: --contents is required|install|usage: shelver install --contents PATH [--chm FILE --chi FILE] [options]"
  "install: --contents needs a value|install --contents"
  "install: unknown option '--bogus'|install --contents X --bogus"
  "install: --collection needs a number, not 'abc'|install --contents X --collection abc"
  "install: --collection needs a number, not '12x'|install --contents X --collection 12x"
  "install: --collection needs a number, not '99999999999'|install --contents X --collection 99999999999"
  "install: --collection needs a number, not ''|install --contents X --collection="
  "install: --title-version needs a number, not 'v2'|install --contents X --title-version v2"
  "install: --contents must not be empty|install --contents="
  "remove: --contents must not be empty|remove --key $K --contents="
  "check: --contents must not be empty|check --contents="
  "--quiet, --verbose and --json exclude each other|-q -v info"
  "--quiet, --verbose and --json exclude each other|info --verbose --json"
  "help: unknown command 'frobnicate'|help frobnicate"
  "help: unknown command 'location move'|help location move"
  "unknown option '-qx'|-qx info"
  "install: --key must not be empty|install --contents X --key="
  "install: --chm and --chi go together|install --contents X --chm a.chm"
  "install: --backup takes no value|install --contents X --backup=yes"
  "install: --contents given twice|install --contents X --contents Y"
  "remove: --key is required|remove --all|usage: shelver remove --key GUID [--contents PATH] [--collection N | --all] [options]"
  "remove: --collection and --all exclude each other|remove --key $K --collection 1 --all"
  "check: --key or --contents is required|check --collection 1|usage: shelver check --key GUID [--collection N] | --contents PATH [--key GUID] [--collection N]"
  "check: unexpected argument 'extra'|check --key $K extra"
  "location: install, check or remove is required|location"
  "unknown command 'location move'|location move --ref R"
  "location install: --ref is required|location install --title T|usage: shelver location install --ref REF --title-location FILE [--title TEXT] [--volume LABEL] [options]"
  "location install: --title-location is required|location install --ref L1|usage: shelver location install --ref REF --title-location FILE [--title TEXT] [--volume LABEL] [options]"
  "location check: --ref is required|location check|usage: shelver location check --ref REF"
  "location check: --ref must not be empty|location check --ref="
  "location remove: unknown option '--key'|location remove --ref R --key $K"
  "lint: FILE is required|lint|usage: shelver lint FILE... (- for standard input)"
  "fmt: FILE is required|fmt --check|usage: shelver fmt FILE [--check | --in-place]"
  "fmt: only one FILE|fmt a b"
  "fmt: --in-place needs a file, not standard input|fmt - --in-place"
  "list: --collection needs a number, not 'x'|list --collection x"
  "tree: unexpected argument 'extra'|tree extra"
  "doctor: --fix takes no value|doctor --fix=yes"
  "doctor: unknown option '--collection'|doctor --collection 1"
  "fmt: --check and --in-place exclude each other|fmt x --check --in-place"
  "fmt: --json needs --check or --in-place|fmt x --json"
  "install: --collection needs a collection number (0 or more), not '-1' (see|install --contents X --collection -1"
  "remove: --collection needs a collection number (0 or more), not '-1'; every collection is --all|remove --key $K --collection -1"
  "check: --collection needs a collection number (0 or more), not '-3'|check --key $K --collection=-3"
  "list: --collection needs a collection number (0 or more), not '-1'|list --collection -1"
  "tree: --collection needs a collection number (0 or more), not '-1'|tree --collection -1"
  "location install: --collection needs a collection number (0 or more)|location install --ref R --title-location x --collection -2"
  "--quiet given twice|-q -q info"
  "--verbose given twice|-v info --verbose"
  "--json given twice|--json check --json --key $K"
  "--wait needs a number of seconds from 0 to 2147483, not 'x'|--wait x check --key $K"
  "--wait needs a number of seconds from 0 to 2147483, not '-1'|check --wait=-1 --key $K"
  "--wait needs a number of seconds from 0 to 2147483, not '2147484'|--wait 2147484 install --contents X"
  "--wait needs a value|check --key $K --wait"
  "--wait given twice|--wait 1 --wait 2 check --key $K"
  "unknown command 'instal' (did you mean 'install'?)|instal --contents X"
  "unknown command 'lsit' (did you mean 'list'?)|lsit"
  "unknown command 'location instal' (did you mean 'location install'?)|location instal --ref R"
  "install: unknown option '--contnts' (did you mean '--contents'?)|install --contnts X"
  "remove: unknown option '--strcit' (did you mean '--strict'?)|remove --key $K --strcit"
  "unknown option '--jsno' (did you mean '--json'?)|--jsno info"
)

# On Linux the cases run against a prefix of which every byte is compared
# afterwards; on Windows --prefix is itself a usage error.
PREFIX_ARGS=()
if ((IS_WINDOWS == 0)); then
  make_prefix
  cp -R "$PREFIX" "$SCRATCH/pristine"
  PREFIX_ARGS=(--prefix "$PREFIX")
fi

for entry in "${CASES[@]}"; do
  IFS='|' read -r reason argtext usage <<<"$entry"
  read -r -a args <<<"$argtext"
  case_name "$argtext"
  run "${PREFIX_ARGS[@]}" "${args[@]}"
  expect_rc 2
  expect_out_is ""
  expect_err_has "shelver: $reason"
  if [[ -n "$usage" ]]; then
    expect_err_lines 2
    CHECKS=$((CHECKS + 1))
    [[ "$(printf '%s\n' "$ERR" | tail -n 1)" == "$usage" ]] || fail "the usage line is not: $usage"
  else
    expect_err_lines 1
  fi
done

case_name "a word far from every command gets no suggestion"
run frobnicate
expect_err_is "shelver: unknown command 'frobnicate' (see 'shelver --help')"

case_name "empty key as its own argument"
run check --key "" --contents "A\\B"
expect_rc 2
expect_err_has "check: --key must not be empty"

case_name "negative numbers are values, not options"
run install --contents X --title-version -1 --bogus
expect_rc 2
expect_err_has "install: unknown option '--bogus'"

if ((IS_WINDOWS)); then
  case_name "--prefix on Windows"
  run --prefix 'C:\x' info
  expect_rc 2
  expect_err_is "shelver: --prefix is available on Linux only (see 'shelver --help')"
else
  case_name "--prefix without a value"
  run info --prefix
  expect_rc 2
  expect_err_has "shelver: --prefix needs a value"
  case_name "--prefix given twice"
  run --prefix "$PREFIX" --prefix "$SCRATCH/other" info
  expect_rc 2
  expect_err_is "shelver: --prefix given twice (see 'shelver --help')"
  # A host path for a title's file: the Windows path of the prefix's drive
  # C: when it lies inside the prefix, a usage error otherwise.
  case_name "a host path outside the prefix as --chm"
  run --prefix "$PREFIX" install --contents X --chm /home/me/x.chm --chi 'C:\x.chi'
  expect_rc 2
  expect_err_is "shelver: install: --chm /home/me/x.chm is a host path outside the Wine prefix; give the title's Windows path (see 'shelver --help')"
  run --prefix "$PREFIX" location install --ref R --title-location /tmp/x.chm
  expect_rc 2
  expect_err_has "shelver: location install: --title-location /tmp/x.chm is a host path outside"
  case_name "nothing touched"
  CHECKS=$((CHECKS + 1))
  diff -r "$SCRATCH/pristine" "$PREFIX" >/dev/null || fail "a usage error changed the prefix"
fi

# --help for the command and for each subcommand; --version.
case_name "--help"
run --help
expect_rc 0
for name in install remove check "location install" "location check" "location remove" \
  info lint fmt; do
  expect_out_has "  $name "
done
expect_out_has "Exit status: 0 success or found, 1 failure or not found, 2 usage error."
for name in install remove check "location install" "location check" "location remove" \
  info lint fmt; do
  case_name "$name --help"
  read -r -a words <<<"$name"
  run "${words[@]}" --help
  expect_rc 0
  expect_out_has "usage: shelver $name"
  [[ "$name" == install ]] && expect_out_has "--rebuild-index"
  [[ "$name" == remove ]] && expect_out_has "default: where the entry of the key stands"
  [[ "$name" == fmt ]] && expect_out_has "--in-place"
done
case_name "location --help"
run location --help
expect_rc 0
expect_out_has "location remove"

case_name "--version"
run --version
expect_rc 0
expect_out_is "shelver ${SHELVER_VERSION:?}"
case_name "--version is the program's everywhere; the title's is --title-version"
run install --contents X --version
expect_rc 0
expect_out_is "shelver ${SHELVER_VERSION:?}"
run install --help
expect_out_has "--title-version N"

# The short and the command forms of help: the same text as the long one.
run --help
FULL="$OUT"
for form in "-h" "help" "help location"; do
  case_name "$form"
  read -r -a words <<<"$form"
  run "${words[@]}"
  expect_rc 0
  expect_out_is "$FULL"
done
for name in install "location remove" fmt; do
  case_name "help $name, $name -h"
  read -r -a words <<<"$name"
  run "${words[@]}" --help
  LONG="$OUT"
  run help "${words[@]}"
  expect_rc 0
  expect_out_is "$LONG"
  run "${words[@]}" -h
  expect_out_is "$LONG"
done

if ((IS_WINDOWS == 0)); then
  # Arguments come in the locale's encoding (UTF-8 here) and go to the
  # library in Windows-1252; a character the code page lacks is named.
  case_name "a character outside Windows-1252"
  for args in "install --contents Widget\\Ωmega" "check --key {Ω} --contents X" \
    "location install --ref R --title-location C:\\x --title 日本"; do
    read -r -a words <<<"$args"
    LC_ALL=C.UTF-8 run "${PREFIX_ARGS[@]}" "${words[@]}"
    expect_rc 2
    expect_err_lines 1
    expect_out_is ""
  done
  LC_ALL=C.UTF-8 run "${PREFIX_ARGS[@]}" install --contents 'Widget\Ωmega'
  expect_err_is "shelver: install: --contents: 'Ω' (U+03A9) cannot be written in Windows-1252, the code page of HTML Help's files (see 'shelver --help')"
  LC_ALL=C.UTF-8 run "${PREFIX_ARGS[@]}" check --contents $'caf\xe9'
  expect_rc 2
  expect_err_has "shelver: check: --contents is not text of this locale's encoding"
  case_name "nothing touched by the refusals"
  CHECKS=$((CHECKS + 1))
  diff -r "$SCRATCH/pristine" "$PREFIX" >/dev/null || fail "a refused argument changed the prefix"
fi

finish
