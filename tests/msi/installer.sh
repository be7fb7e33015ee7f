#!/usr/bin/env bash
# The example package (examples/msi) end to end under Wine's Windows
# Installer, for one architecture: built with wixl and msibuild, installed
# and uninstalled silently in a prefix holding the example help
# environment, every result checked natively with the Linux shelver command,
# and the custom actions' part of each verbose log compared with what the
# command prints for the same operation on a copy of the same machine.
#
#   installer.sh x64|x86 TEMPLATE_PREFIX LINUX_SHELVER SHELVERCA_DLL
#
# TEMPLATE_PREFIX is a Wine prefix of that architecture (64-bit for x64, a
# WINEARCH=win32 one for x86) not in use (its server stopped); it is
# hard-linked, never written.
set -euo pipefail

arch="${1:?usage: installer.sh x64|x86 TEMPLATE_PREFIX LINUX_SHELVER SHELVERCA_DLL}"
template="${2:?}"
native="${3:?}"
dll="${4:?}"
case "$arch" in
x64) loader=/usr/lib/wine/wine64 ;;
x86) loader=/usr/lib/wine/wine ;;
*)
  echo "installer.sh: unknown architecture '$arch'" >&2
  exit 2
  ;;
esac
server=/usr/lib/wine/wineserver
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export WINEDEBUG=-all

scratch="$(mktemp -d "${TMPDIR:-/tmp}/shelver-msi-$arch.XXXXXX")"
cleanup() {
  WINEPREFIX="$scratch/wine" "$server" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAILED ($arch): $*"
  exit 1
}

# shellcheck source=tests/wine/prefix.sh
source "$root/tests/wine/prefix.sh"

KEY='{7C533CCA-A3E9-4811-9A74-9A4CFE3C7634}'
CONTENTS='Sprocket SDK\Reference'
CHM='C:\Program Files\Sprocket SDK\Help\sprockets.chm'
CHI='C:\Program Files\Sprocket SDK\Help\sprockets.chi'
HELP="drive_c/ProgramData/Microsoft/HTML Help"
INSTDIR="drive_c/Program Files/Sprocket SDK"

package="$scratch/sprocket-help.msi"
failing="$scratch/sprocket-help-fails.msi"
bash "$root/examples/msi/build.sh" --arch "$arch" --ca "$dll" --out "$package" ||
  fail "building the package"
bash "$root/examples/msi/build.sh" --arch "$arch" --ca "$dll" --out "$failing" \
  --fail-after-registration || fail "building the package that fails"

machine="$scratch/wine"
own_prefix "$template" "$machine"
example_help_environment "$root/examples/prefix" "$machine" "$loader" "$server"
# The command's reference runs get a copy of the same machine.
own_prefix "$machine" "$scratch/native"
cp -R "$machine/$HELP" "$scratch/help-before"
cp "$package" "$machine/drive_c/sprocket-help.msi"
cp "$failing" "$machine/drive_c/sprocket-help-fails.msi"

# Every process of this test's prefix, found by the WINEPREFIX it runs in:
# a hung custom action leaves processes the wineserver no longer lists.
kill_prefix_processes() {
  local environ pid
  WINEPREFIX="$machine" "$server" -k 2>/dev/null || true
  for environ in /proc/[0-9]*/environ; do
    pid="${environ#/proc/}" pid="${pid%/environ}"
    if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "WINEPREFIX=$machine"; then
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
}
# A run of msiexec is bounded, so that a custom action that hangs fails
# the test instead of stalling it.
MSIEXEC_LIMIT=${MSIEXEC_LIMIT:-600}
msiexec() { # log name, msiexec arguments...: its exit status, after the prefix's processes ended
  local log="$1" rc=0
  shift
  rm -f "$machine/drive_c/$log"
  WINEPREFIX="$machine" timeout "$MSIEXEC_LIMIT" "$loader" msiexec "$@" /qn /l*v "C:\\$log" \
    >/dev/null 2>&1 || rc=$?
  if [[ "$rc" == 124 ]] ||
    ! WINEPREFIX="$machine" timeout "$MSIEXEC_LIMIT" "$server" -w; then
    kill_prefix_processes
    fail "msiexec $* did not finish within $MSIEXEC_LIMIT seconds"
  fi
  [[ -f "$machine/drive_c/$log" ]] || fail "msiexec $* wrote no log"
  return "$rc"
}
# The lines the custom action ACTION logged in the last run of it (Wine's
# installer logs a deferred action once when it schedules it, with nothing
# in between, and again when it runs it).
action_lines() { # log name, action
  awk -v start="Action start [0-9:]+: $2[.]\$" -v end="Action ended [0-9:]+: $2[.] " '
    $0 ~ start { inside = 1; n = 0; next }
    inside && $0 ~ end { inside = 0; next }
    inside { lines[++n] = $0 }
    END { for (i = 1; i <= n; ++i) print lines[i] }
  ' "$machine/drive_c/$1" | tr -d '\r'
}
# What the command prints for one operation on the native copy.
reference() { # output file, command arguments...
  local out="$1"
  shift
  "$native" --verbose --prefix "$scratch/native" "$@" >"$out" || true
}
same_lines() { # what, expected file, log name, action
  action_lines "$3" "$4" >"$scratch/actual"
  diff "$2" "$scratch/actual" >"$scratch/lines.diff" ||
    fail "$1: the log does not hold the library's messages in order: $(cat "$scratch/lines.diff")"
}
registered() { "$native" --prefix "$machine" --quiet check --key "$KEY" >/dev/null; }
in_col_file() {
  local found
  found="$("$native" --prefix "$machine" check --contents "$CONTENTS" --key "$KEY" || true)"
  grep -qx 'level: 3' <<<"$found" && grep -qxF "key: $KEY" <<<"$found"
}
as_before() { # what [saved help folder]
  diff -r "${2:-$scratch/help-before}" "$machine/$HELP" >"$scratch/help.diff" ||
    fail "$1: the help files are not byte for byte as before: $(cat "$scratch/help.diff")"
}

# 1. Install: the files in place, the title in both files, and the log
# holding the library's messages as the command prints them.
rc=0
msiexec install.log /i 'C:\sprocket-help.msi' || rc=$?
[[ "$rc" == 0 ]] || fail "msiexec /i answered $rc: $(tail -n 20 "$machine/drive_c/install.log")"
for file in sprockets.chm sprockets.chi; do
  cmp -s "$root/examples/msi/$file" "$machine/$INSTDIR/Help/$file" || fail "$file was not installed"
done
registered || fail "hhcolreg.dat has no DocCompilation for the title"
in_col_file || fail "the .col file has no title entry under $CONTENTS"
reference "$scratch/install.expected" install --contents "$CONTENTS" --chm "$CHM" --chi "$CHI" \
  --key "$KEY" --title-version 1
grep -qx 'COL file update complete' "$scratch/install.expected" ||
  fail "the reference install did not update the .col file"
same_lines "install" "$scratch/install.expected" install.log InstallTitle
diff -r "$scratch/native/$HELP" "$machine/$HELP" ||
  fail "the package changed the help files otherwise than the command"

# 2. Uninstall: the registration gone, every byte as before.
msiexec uninstall.log /x 'C:\sprocket-help.msi' ||
  fail "msiexec /x failed: $(tail -n 20 "$machine/drive_c/uninstall.log")"
as_before "uninstall"
[[ ! -e "$machine/$INSTDIR/Help/sprockets.chm" ]] || fail "the uninstall left the help files"
reference "$scratch/uninstall.expected" remove --key "$KEY" --contents "$CONTENTS"
grep -qx 'COL file update complete.' "$scratch/uninstall.expected" ||
  fail "the reference remove did not update the .col file"
same_lines "uninstall" "$scratch/uninstall.expected" uninstall.log RemoveTitle

# 3. A later action fails after the registration: the install rolls back,
# the rollback action removes the title, both files are as before.
rc=0
msiexec rollback.log /i 'C:\sprocket-help-fails.msi' || rc=$?
[[ "$rc" != 0 ]] || fail "the package that fails on purpose installed"
as_before "rollback"
[[ ! -e "$machine/$INSTDIR/Help/sprockets.chm" ]] || fail "the rollback left the help files"
grep -qx 'COL file update complete' <(action_lines rollback.log InstallTitle) ||
  fail "the title was not registered before the failure"
grep -qxF 'ShelverCA: InstallLocation: CustomActionData: "LocationRef" is missing' \
  <(action_lines rollback.log FailOnPurpose) || fail "the failing action did not say why"
grep -qx 'COL file update complete.' <(action_lines rollback.log InstallTitleRollback) ||
  fail "the rollback action did not remove the title"

# 4. The title removed by someone else before the uninstall: the uninstall
# still succeeds, and says there was nothing to remove.
msiexec reinstall.log /i 'C:\sprocket-help.msi' || fail "installing again"
"$native" --prefix "$machine" --quiet remove --key "$KEY" --contents "$CONTENTS" ||
  fail "the command could not remove the title"
as_before "removal by the command"
msiexec gone.log /x 'C:\sprocket-help.msi' ||
  fail "the uninstall of a title removed already failed: $(tail -n 20 "$machine/drive_c/gone.log")"
grep -qxF "ShelverCA: RemoveTitle: the title $KEY is not registered: nothing to remove" \
  <(action_lines gone.log RemoveTitle) || fail "the uninstall did not say there was nothing to remove"
as_before "uninstall of a title removed already"

# 5. The title registered before with other values (as by an older
# version): the failing install updates it, then rolls back, which puts
# the old values back instead of removing the title.
"$native" --prefix "$machine" --quiet install --contents "$CONTENTS" \
  --chm 'C:\Old\sprockets.chm' --chi 'C:\Old\sprockets.chi' --key "$KEY" --title-version 0 ||
  fail "registering the older title"
cp -R "$machine/$HELP" "$scratch/help-old"
rc=0
msiexec upgrade.log /i 'C:\sprocket-help-fails.msi' || rc=$?
[[ "$rc" != 0 ]] || fail "the package that fails on purpose installed over the older title"
grep -qx 'Updating existing LocationHistory entry' <(action_lines upgrade.log InstallTitle) ||
  fail "the install did not update the older title"
grep -qxF "ShelverCA: InstallTitleRollback: the title $KEY was registered before the install: its hhcolreg.dat values are put back" \
  <(action_lines upgrade.log InstallTitleRollback) || fail "the rollback did not put the old values back"
as_before "rollback of an update" "$scratch/help-old"

# 6. A property holding a character the ANSI code page cannot hold
# (U+0100, as UTF-8 on the command line): refused while the install is
# planned, when its CustomActionData is built, before the library is
# called; every file as before.
rm -rf "$scratch/help-old"
cp -R "$machine/$HELP" "$scratch/help-old"
rc=0
LC_ALL=C.UTF-8 msiexec nonansi.log /i 'C:\sprocket-help.msi' \
  "HELP_CONTENTS=Sprocket SDK\Reference "$'\xc4\x80' || rc=$?
[[ "$rc" != 0 ]] || fail "a package property outside the ANSI code page installed"
grep -qxF 'ShelverCA: SetActionData: InstallTitle: the value of "Contents": it holds U+0100 (character 24), which the ANSI code page 1252 cannot hold; nothing was done' \
  <(action_lines nonansi.log SetActionData) ||
  fail "the refusal of U+0100 is not in the log: $(action_lines nonansi.log SetActionData)"
as_before "refused property" "$scratch/help-old"

# 7. A property value holding ';' and "Name=Value" (set on the command line,
# as any user can) arrives as one value: the title goes under a folder of
# exactly that name in the default collection, not into collection 7; the
# uninstall given the same value removes it again.
HOSTILE='Sprocket SDK\Reference;Collection=7;Key={00000000-0000-0000-0000-000000000000}'
"$native" --prefix "$machine" --quiet remove --key "$KEY" --contents "$CONTENTS" ||
  fail "the command could not remove the older title"
as_before "removal of the older title"
msiexec hostile.log /i 'C:\sprocket-help.msi' "HELP_CONTENTS=$HOSTILE" ||
  fail "the install with ';' in a property failed: $(tail -n 20 "$machine/drive_c/hostile.log")"
found="$("$native" --prefix "$machine" check --contents "$HOSTILE" --key "$KEY" || true)"
if ! grep -qx 'level: 3' <<<"$found" || ! grep -qxF "key: $KEY" <<<"$found"; then
  fail "the title is not under the folder named by the whole value: $found"
fi
registered || fail "hhcolreg.dat has no DocCompilation for the title"
msiexec hostile-x.log /x 'C:\sprocket-help.msi' "HELP_CONTENTS=$HOSTILE" ||
  fail "the uninstall with ';' in a property failed"
as_before "install and uninstall with ';' in a property"

echo "msi ($arch): install, uninstall and rollback registered and removed the title, logs as the library said, property values stayed one value"
