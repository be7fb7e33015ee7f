#!/usr/bin/env bash
# One session of the shelver command run twice on the same machine: once as
# the Windows program under Wine, once as the Linux program on a copy of the
# same Wine prefix. Both must print the same messages (the full log of
# --verbose) and the same reasons, answer the same exit statuses, write the
# same debug lines and leave the same bytes in every file of the help folder
# (backups included).
#
#   differential.sh x64|x86 TEMPLATE_PREFIX LINUX_SHELVER WINDOWS_SHELVER_EXE
#
# The two programs are the test builds (build/PRESET/switched, see
# tests/switches), whose SHELVER_DEBUG_LOG collects the debug lines in a file.
#
# TEMPLATE_PREFIX is a Wine prefix of the program's architecture, not in use
# (its server stopped); it is hard-linked, never written.
set -euo pipefail

arch="${1:?usage: differential.sh x64|x86 TEMPLATE LINUX_SHELVER WINDOWS_SHELVER_EXE}"
template="${2:?}"
native="${3:?}"
windows="${4:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/wine/prefix.sh
source "$here/prefix.sh"
loader="$(wine_loader "$arch" differential.sh)"
example="$here/../../examples/prefix"
export WINEDEBUG=-all

make_wine_scratch differential
fail() {
  echo "FAILED: $*"
  exit 1
}

wine_prefix="$scratch/wine"
own_prefix "$template" "$wine_prefix"
example_help_environment "$example" "$wine_prefix" "$loader" /usr/lib/wine/wineserver
cp -R "$example/drive_c/Program Files/." "$wine_prefix/drive_c/Program Files/"

# The Linux run gets a copy of the prepared machine.
native_prefix="$scratch/native"
own_prefix "$wine_prefix" "$native_prefix"

K1='{5D0A6C7E-1B2F-4A3C-9D8E-7F6A5B4C3D21}'
K2='{6E1B7D8F-2C3A-4B4D-8E9F-806B6C5D4E32}'
CHM='C:\Program Files\Widget SDK\Help\widgets.chm'
CHI='C:\Program Files\Widget SDK\Help\widgets.chi'
# One command a line, its arguments separated by '|'.
SESSION=(
  "info"
  "install|--contents|Widget SDK\\Reference|--chm|$CHM|--chi|$CHI|--key|$K1|--location-ref|WidgetDisc|--title-version|2|--backup|--rebuild-index"
  "install|--contents|Widget SDK\\Guides|--key|$K2|--collection|1"
  "install|--contents|Widget SDK\\Reference|--chm|$CHM|--chi|$CHI|--key|$K1|--title-version|3"
  "check|--key|$K1"
  "check|--contents|Widget SDK\\Reference|--key|$K1"
  "check|--contents|Widget SDK\\Nowhere"
  "location|install|--ref|WidgetDisc|--title|Widget Disc|--title-location|$CHM|--volume|WIDGETS"
  "location|check|--ref|WidgetDisc"
  "location|remove|--ref|WidgetDisc"
  "remove|--key|$K2|--contents|Widget SDK\\Guides|--collection|1"
  "remove|--key|$K1|--contents|Widget SDK\\Reference|--all|--backup"
  "check|--key|$K1"
  "install|--contents|Widget SDK\\Reference|--key|$K1|--collection|9"
)

run_session() { # side, output folder, command...
  local side="$1" out="$2"
  shift 2
  mkdir -p "$out"
  local i=0 line rc
  for line in "${SESSION[@]}"; do
    i=$((i + 1))
    IFS='|' read -r -a args <<<"$line"
    rc=0
    if [[ "$side" == wine ]]; then
      WINEPREFIX="$wine_prefix" SHELVER_DEBUG_LOG='Z:'"${out//\//\\}"'\debug.log' \
        "$loader" "$windows" --verbose "${args[@]}" >"$out/$i.out" 2>"$out/$i.err" || rc=$?
      # A Windows program's text-mode output ends its lines in CR LF.
      sed -i 's/\r$//' "$out/$i.out" "$out/$i.err"
    else
      SHELVER_DEBUG_LOG="$out/debug.log" "$native" --prefix "$native_prefix" --verbose "${args[@]}" \
        >"$out/$i.out" 2>"$out/$i.err" || rc=$?
    fi
    echo "$rc" >"$out/$i.rc"
    # The note that a call waits depends on the machine's load, not on the
    # program: it is left out of the comparison.
    sed -i -e '/^shelver: waiting for another set-up to finish with hhcolreg.dat$/d' \
      -e '/^shelver: still reading hhcolreg.dat, or waiting for another set-up to finish with it$/d' \
      "$out/$i.err"
  done
  touch "$out/debug.log"
}

run_session wine "$scratch/out-wine"
WINEPREFIX="$wine_prefix" /usr/lib/wine/wineserver -w
run_session native "$scratch/out-native"

# The session must have done real work, or agreeing would prove nothing.
grep -qx 'COL file update complete' "$scratch/out-native/2.out" ||
  fail "the first install did not update the .col file: $(cat "$scratch/out-native/2.out")"
[[ "$(cat "$scratch/out-native/5.rc")" == 0 ]] || fail "the title was not found after its install"
[[ "$(cat "$scratch/out-native/14.rc")" == 1 ]] || fail "an install into no collection succeeded"

! grep -q "Precondition failed" "$scratch/out-native/debug.log" ||
  fail "the example's files are not of the expected shape: $(head -1 "$scratch/out-native/debug.log")"

diff -r "$scratch/out-wine" "$scratch/out-native" || fail "messages, statuses or debug lines differ"
help="drive_c/ProgramData/Microsoft/HTML Help"
diff -r "$wine_prefix/$help" "$native_prefix/$help" || fail "the help folders differ"
[[ -f "$native_prefix/$help/Copy of hhcolreg.dat" ]] || fail "no backup was made"
echo "differential $arch: ${#SESSION[@]} commands, same messages, statuses, debug lines and files"
