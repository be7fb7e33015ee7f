#!/usr/bin/env bash
# One example set-up program (examples/nsis/gadget-kit-TARGET.nsi) end to
# end: built with makensis against the ShelverNsis plug-in, its installer and
# uninstaller run silently under Wine in a prefix holding the example help
# environment, every result checked natively with the Linux shelver command,
# and every log compared with what the command prints (--verbose, its full
# message log) for the same operations on a copy of the same machine.
#
#   installer.sh TARGET TEMPLATE_PREFIX LINUX_SHELVER PLUGINS_DIR
#
# TARGET is x86-ansi or x86-unicode (TEMPLATE_PREFIX a WINEARCH=win32 prefix)
# or x64 (a 64-bit prefix). The prefix is not in use (its server stopped); it
# is hard-linked, never written. PLUGINS_DIR holds <target>/ShelverNsis.dll.
set -euo pipefail

target="${1:?usage: installer.sh TARGET TEMPLATE_PREFIX LINUX_SHELVER PLUGINS_DIR}"
template="${2:?}"
native="${3:?}"
plugins="${4:?}"
case "$target" in
  x86-ansi | x86-unicode) loader=/usr/lib/wine/wine plugin="$plugins/$target/ShelverNsis.dll" ;;
  x64) loader=/usr/lib/wine/wine64 plugin="$plugins/amd64-unicode/ShelverNsis.dll" ;;
  *) echo "installer.sh: unknown target $target" >&2; exit 2 ;;
esac
[[ -f "$plugin" ]] || { echo "installer.sh: no $plugin" >&2; exit 2; }
plugins="$(cd "$plugins" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$here/../.."
server=/usr/lib/wine/wineserver
export WINEDEBUG=-all

scratch="$(mktemp -d "${TMPDIR:-/tmp}/shelver-nsis-$target.XXXXXX")"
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
  echo "FAILED ($target): $*"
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
makensis -V2 -DSHELVER_PLUGINS="$plugins" -DOUTFILE="$setup" \
  -DDETAILS_FILE='C:\shelver-details.txt' "$root/examples/nsis/gadget-kit-$target.nsi" \
  >"$scratch/makensis.out" 2>&1 || fail "makensis: $(cat "$scratch/makensis.out")"

# The machine: the example's help files and the collections' display titles,
# and a copy of it for the command's reference runs.
machine="$scratch/wine-machine"
own_prefix "$template" "$machine"
example_help_environment "$root/examples/prefix" "$machine" "$loader" "$server"
own_prefix "$machine" "$scratch/native-machine"
cp -R "$machine/$HELP" "$scratch/help-before"

run_wine() { # prefix, program, arguments...: its exit status, after all of the prefix's processes ended
  local prefix="$1" rc=0
  shift
  WINEPREFIX="$prefix" "$loader" "$@" >/dev/null 2>&1 || rc=$?
  WINEPREFIX="$prefix" "$server" -w
  return "$rc"
}
# The command's full message log for one operation on the native copy.
reference() { # output file, command arguments...
  local out="$1"
  shift
  "$native" --verbose --prefix "$scratch/native-machine" "$@" >>"$out" || true
}
same_log() { # what, expected file, log file (CR LF, as the plug-in writes it)
  [[ -f "$3" ]] || fail "$1: no log file $3"
  tr -d '\r' <"$3" >"$scratch/log.lf"
  diff "$2" "$scratch/log.lf" >"$scratch/log.diff" ||
    fail "$1: the log is not the library's messages: $(cat "$scratch/log.diff")"
}
uninstall_log() { # the uninstaller's log in the user's temporary folder
  find "$machine/drive_c/users" -name gadget-kit-uninstall.log -print -quit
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
reference "$scratch/install.expected" install --contents "$CONTENTS" \
  --chm "$CHM" --chi "$CHI" --key "$KEY" --title-version 1
grep -qx 'COL file update complete' "$scratch/install.expected" ||
  fail "the reference install did not update the .col file"
same_log "install" "$scratch/install.expected" "$machine/$INSTDIR/shelver-install.log"
diff -r "$scratch/native-machine/$HELP" "$machine/$HELP" ||
  fail "the installer changed the help files otherwise than the command"

# 2. Uninstall: the registration gone, every other byte as before.
run_wine "$machine" "$machine/$INSTDIR/uninstall.exe" /S || true
! "$native" --prefix "$machine" --quiet check --key "$KEY" >/dev/null ||
  fail "the DocCompilation is still in hhcolreg.dat"
diff -r "$scratch/help-before" "$machine/$HELP" ||
  fail "the help files are not as they were before the install"
[[ ! -e "$machine/$INSTDIR" ]] || fail "the uninstaller left $(ls -R "$machine/$INSTDIR")"
reference "$scratch/uninstall.expected" check --key "$KEY"
reference "$scratch/uninstall.expected" remove --key "$KEY" --contents "$CONTENTS" --all
grep -qx 'COL file update complete.' "$scratch/uninstall.expected" ||
  fail "the reference remove did not update the .col file"
# The plug-in's removal is all or nothing: where a .col file holds no entry
# of the key it says so and goes ahead, a line the command's removal in the
# ordinal order of steps does not give.
if ! grep -q ' - only hhcolreg.dat is cleaned$' "$scratch/uninstall.expected"; then
  awk '{ print }
    /^Cleaning COL file \(Collection 1\):$/ { one = 1 }
    one && /^Entry not found$/ {
      print "No title entry of this key in C:\\ProgramData\\Microsoft\\HTML Help\\MSDNEX.col - only hhcolreg.dat is cleaned"
      one = 0
    }' "$scratch/uninstall.expected" >"$scratch/uninstall.session"
  mv "$scratch/uninstall.session" "$scratch/uninstall.expected"
fi
same_log "uninstall" "$scratch/uninstall.expected" "$(uninstall_log)"
rm -f "$(uninstall_log)"
cp -R "$scratch/help-before/." "$scratch/native-machine/$HELP/"

# 3. Install into a collection that does not exist: the installer stops
# with the library's last message (exit status 2 when silent) and changes
# no file.
rc=0
run_wine "$machine" "$setup" /S /COLLECTION=99 || rc=$?
[[ "$rc" == 2 ]] || fail "the installer answered $rc where registering must fail"
diff -r "$scratch/help-before" "$machine/$HELP" || fail "the failed install changed the help files"
reference "$scratch/failed.expected" install --contents "$CONTENTS" \
  --chm "$CHM" --chi "$CHI" --key "$KEY" --title-version 1 --collection 99
# The plug-in's install is all or nothing: it refuses the collection before
# it reads anything else, so the help environment's summary (the lines
# between two empty ones that the ordinal order of steps prints on its way)
# is not in its log.
awk '
  pending { pending = 0; if ($0 ~ /^Windows Help directory/) { skip = 1; next }; print "" }
  skip { if ($0 == "") skip = 0; next }
  $0 == "" { pending = 1; next }
  { print }
  END { if (pending) print "" }
' "$scratch/failed.expected" >"$scratch/failed.session"
same_log "failed install" "$scratch/failed.session" "$machine/$INSTDIR/shelver-install.log"
# It stops with the outcome's reason.
printf 'Registering the help title failed: %s\n' \
  'Collection 99 is not in the collection registry.' >"$scratch/abort.expected"
tr -d '\r' <"$machine/drive_c/shelver-details.txt" >"$scratch/abort.lf" ||
  fail "the failed install gave no reason"
diff "$scratch/abort.expected" "$scratch/abort.lf" ||
  fail "the failed install did not stop with the operation's reason"

# 4. Its uninstaller finds nothing registered and still removes the files.
run_wine "$machine" "$machine/$INSTDIR/uninstall.exe" /S || true
[[ ! -e "$machine/$INSTDIR" ]] || fail "the uninstaller of an unregistered title left its files"
diff -r "$scratch/help-before" "$machine/$HELP" || fail "the uninstaller changed the help files"
reference "$scratch/unregistered.expected" check --key "$KEY"
same_log "unregistered uninstall" "$scratch/unregistered.expected" "$(uninstall_log)"

echo "nsis ($target): installer and uninstaller registered and removed the title, logs as the library said"
