#!/usr/bin/env bash
# The example set-up program (examples/nsis/gadget-kit.nsi) end to end: built
# with makensis, its installer and uninstaller run silently under Wine in a
# 64-bit prefix holding the example help environment, every result checked
# natively with the Linux shelver command, and every log compared with the
# messages the command prints for the same operations on a copy of the same
# machine.
#
#   installer.sh TEMPLATE_PREFIX LINUX_SHELVER SHELVER_DLL
#
# TEMPLATE_PREFIX is a 64-bit Wine prefix not in use (its server stopped); it
# is hard-linked, never written. SHELVER_DLL is the x64 shelver.dll.
set -euo pipefail

template="${1:?usage: installer.sh TEMPLATE_PREFIX LINUX_SHELVER SHELVER_DLL}"
native="${2:?}"
dll="${3:?}"
[[ -f "$dll" ]] || { echo "installer.sh: no $dll" >&2; exit 2; }
# makensis reads files relative to the script's folder.
dll="$(cd "$(dirname "$dll")" && pwd)/$(basename "$dll")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$here/../.."
loader=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
export WINEDEBUG=-all

scratch="$(mktemp -d "${TMPDIR:-/tmp}/shelver-nsis.XXXXXX")"
cleanup() {
  local prefix
  for prefix in "$scratch"/wine-*; do
    if [[ -d "$prefix" ]]; then
      WINEPREFIX="$prefix" "$server" -k 2>/dev/null || true
    fi
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

# shellcheck source=tests/wine/prefix.sh
source "$root/tests/wine/prefix.sh"

KEY='{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}'
CONTENTS='Gadget Kit\Reference'
CHM='C:\Program Files\Gadget Kit\Help\gadgets.chm'
CHI='C:\Program Files\Gadget Kit\Help\gadgets.chi'
HELP="drive_c/ProgramData/Microsoft/HTML Help"
INSTDIR="drive_c/Program Files/Gadget Kit"

setup="$scratch/gadget-kit-setup.exe"
# Silent runs show no details view: the set-up program keeps what it would
# show in C:\shelver-details.txt.
makensis -V2 -DSHELVER_DLL="$dll" -DOUTFILE="$setup" -DDETAILS_FILE='C:\shelver-details.txt' \
  "$root/examples/nsis/gadget-kit.nsi" \
  >"$scratch/makensis.out" 2>&1 || fail "makensis: $(cat "$scratch/makensis.out")"

# The machine: the example's help files and the collections' display titles.
machine="$scratch/wine-machine"
own_prefix "$template" "$machine"
example_help_environment "$root/examples/prefix" "$machine" "$loader" "$server"
# A machine without any help environment, where registering must fail.
bare="$scratch/wine-bare"
own_prefix "$template" "$bare"
rm -rf "${bare:?}/$HELP"
# Each gets a copy for the command's reference runs.
own_prefix "$machine" "$scratch/native-machine"
own_prefix "$bare" "$scratch/native-bare"
cp -R "$machine/$HELP" "$scratch/help-before"

run_wine() { # prefix, program, arguments...: its exit status, after all of the prefix's processes ended
  local prefix="$1" rc=0
  shift
  WINEPREFIX="$prefix" "$loader" "$@" >/dev/null 2>&1 || rc=$?
  WINEPREFIX="$prefix" "$server" -w
  return "$rc"
}
# The command's output for one operation on a native copy.
reference() { # prefix, output file, command arguments...
  local prefix="$1" out="$2"
  shift 2
  "$native" --prefix "$prefix" "$@" >>"$out" || true
}
same_log() { # what, expected file, log file (CR LF, as the installer writes it)
  [[ -f "$3" ]] || fail "$1: no log file $3"
  tr -d '\r' <"$3" >"$scratch/log.lf"
  diff "$2" "$scratch/log.lf" >"$scratch/log.diff" ||
    fail "$1: the log is not the library's messages: $(cat "$scratch/log.diff")"
}
# What the set-up program has shown in the details view so far, as the
# expected files given say it, in order.
same_details() { # what, prefix, expected files...
  local what="$1" prefix="$2"
  shift 2
  cat "$@" >"$scratch/details.expected"
  tr -d '\r' <"$prefix/drive_c/shelver-details.txt" >"$scratch/details.lf" ||
    fail "$what: nothing shown in the details view"
  diff "$scratch/details.expected" "$scratch/details.lf" >"$scratch/details.diff" ||
    fail "$what: the details view does not show the messages: $(cat "$scratch/details.diff")"
}
uninstall_log() { # prefix: the uninstaller's log in the user's temporary folder
  find "$1/drive_c/users" -name gadget-kit-uninstall.log -print -quit
}

# 1. Install into the example environment.
rc=0
run_wine "$machine" "$setup" /S || rc=$?
[[ "$rc" == 0 ]] || fail "the installer answered $rc"
for file in gadgets.chm gadgets.chi; do
  cmp -s "$root/examples/nsis/$file" "$machine/$INSTDIR/Help/$file" ||
    fail "$file was not installed"
done
"$native" --prefix "$machine" --quiet check --key "$KEY" ||
  fail "hhcolreg.dat has no DocCompilation for the title"
found="$("$native" --prefix "$machine" check --contents "$CONTENTS" --key "$KEY" || true)"
if ! grep -qx 'level: 3' <<<"$found" || ! grep -qxF "key: $KEY" <<<"$found"; then
  fail "the .col file has no title entry under $CONTENTS: $found"
fi
reference "$scratch/native-machine" "$scratch/install.expected" install --contents "$CONTENTS" \
  --chm "$CHM" --chi "$CHI" --key "$KEY" --version 1
grep -qx 'COL file update complete' "$scratch/install.expected" ||
  fail "the reference install did not update the .col file"
same_log "install" "$scratch/install.expected" "$machine/$INSTDIR/shelver-install.log"
same_details "install" "$machine" "$scratch/install.expected"
diff -r "$scratch/native-machine/$HELP" "$machine/$HELP" ||
  fail "the installer changed the help files otherwise than the command"

# 2. Uninstall: the registration gone, every other byte as before.
run_wine "$machine" "$machine/$INSTDIR/uninstall.exe" /S || true
! "$native" --prefix "$machine" --quiet check --key "$KEY" >/dev/null ||
  fail "the DocCompilation is still in hhcolreg.dat"
! "$native" --prefix "$machine" --quiet check --contents "$CONTENTS" --key "$KEY" >/dev/null ||
  fail "the title entry is still in the .col file"
diff -r "$scratch/help-before" "$machine/$HELP" ||
  fail "the help files are not as they were before the install"
[[ ! -e "$machine/$INSTDIR" ]] || fail "the uninstaller left $(ls -R "$machine/$INSTDIR")"
reference "$scratch/native-machine" "$scratch/uninstall.expected" check --key "$KEY"
reference "$scratch/native-machine" "$scratch/uninstall.expected" remove --key "$KEY" \
  --contents "$CONTENTS" --all
grep -qx 'COL file update complete.' "$scratch/uninstall.expected" ||
  fail "the reference remove did not update the .col file"
same_log "uninstall" "$scratch/uninstall.expected" "$(uninstall_log "$machine")"
same_details "uninstall" "$machine" "$scratch/install.expected" "$scratch/uninstall.expected"

# 3. Install on a machine without a help environment: the installer stops
# (exit status 2 when silent) and registers nothing.
rc=0
run_wine "$bare" "$setup" /S || rc=$?
[[ "$rc" == 2 ]] || fail "the installer answered $rc where registering must fail"
reference "$scratch/native-bare" "$scratch/bare-install.expected" install --contents "$CONTENTS" \
  --chm "$CHM" --chi "$CHI" --key "$KEY" --version 1
same_log "failed install" "$scratch/bare-install.expected" "$bare/$INSTDIR/shelver-install.log"
# The installer stops with the library's last message (its last line).
printf 'Registering the help title failed: %s\n' "$(grep -v '^$' "$scratch/bare-install.expected" |
  tail -n 1)" >"$scratch/bare-abort.expected"
same_details "failed install" "$bare" "$scratch/bare-install.expected" "$scratch/bare-abort.expected"
[[ ! -e "$bare/$HELP/hhcolreg.dat" ]] || fail "the failed install wrote hhcolreg.dat"

# 4. Its uninstaller finds nothing registered and still removes the files.
run_wine "$bare" "$bare/$INSTDIR/uninstall.exe" /S || true
[[ ! -e "$bare/$INSTDIR" ]] || fail "the uninstaller of an unregistered title left its files"
reference "$scratch/native-bare" "$scratch/bare-uninstall.expected" check --key "$KEY"
same_log "unregistered uninstall" "$scratch/bare-uninstall.expected" "$(uninstall_log "$bare")"
same_details "unregistered uninstall" "$bare" "$scratch/bare-install.expected" \
  "$scratch/bare-abort.expected" "$scratch/bare-uninstall.expected"

echo "nsis: installer and uninstaller registered and removed the title, logs as the library said"
