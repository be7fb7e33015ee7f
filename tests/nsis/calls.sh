#!/usr/bin/env bash
# Every function of the ShelverNsis plug-in from a silent set-up program
# (tests/nsis/calls.nsi) under Wine, on the example help environment: what
# each call pushed, against the Linux shelver command's answers and
# messages for the same operations on a copy of the same machine (under
# "error" the operation's reason, or the plug-in's own refusal); the
# calling form's mistakes; /wait while a Linux process holds the lock file
# (Wine maps its fcntl lock onto the Windows byte lock); and, for Unicode targets, that a character the
# ANSI code page holds goes through and one it cannot hold is refused.
#
#   calls.sh TARGET TEMPLATE_PREFIX LINUX_SHELVER PLUGINS_DIR
#
# TARGET, TEMPLATE_PREFIX and PLUGINS_DIR as for installer.sh.
set -euo pipefail

target="${1:?usage: calls.sh TARGET TEMPLATE_PREFIX LINUX_SHELVER PLUGINS_DIR}"
template="${2:?}"
native="${3:?}"
plugins="${4:?}"
case "$target" in
  x86-ansi) loader=/usr/lib/wine/wine nsis_target=x86-ansi unicode=false ;;
  x86-unicode) loader=/usr/lib/wine/wine nsis_target=x86-unicode unicode=true ;;
  x64) loader=/usr/lib/wine/wine64 nsis_target=amd64-unicode unicode=true ;;
  *) echo "calls.sh: unknown target $target" >&2; exit 2 ;;
esac
[[ -f "$plugins/$nsis_target/ShelverNsis.dll" ]] ||
  { echo "calls.sh: no $plugins/$nsis_target/ShelverNsis.dll" >&2; exit 2; }
plugins="$(cd "$plugins" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$here/../.."
server=/usr/lib/wine/wineserver
export WINEDEBUG=-all

scratch="$(mktemp -d "${TMPDIR:-/tmp}/shelver-nsis-calls-$target.XXXXXX")"
holder=
cleanup() {
  [[ -z "$holder" ]] || kill "$holder" 2>/dev/null || true
  if [[ -d "$scratch/wine-machine" ]]; then
    WINEPREFIX="$scratch/wine-machine" "$server" -k 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAILED ($target): $*"
  exit 1
}

# shellcheck source=tests/wine/prefix.sh
source "$root/tests/wine/prefix.sh"

KEY='{5D2E8F41-7A3B-4C9D-8E1F-2B4A6C8D0E13}'
BACKUP_KEY='{9E4B1C27-6F3A-4D58-B2E0-7C1D9A3F5B64}'
HELP="drive_c/ProgramData/Microsoft/HTML Help"
# In the locale's encoding (UTF-8) for the command, which hands it to the
# library as Windows-1252, as the plug-in does with the script's text.
CAFE=$'Gadget Kit\\Caf\xc3\xa9'

setup="$scratch/calls.exe"
makensis -V2 -DNSIS_TARGET="$nsis_target" -DUNICODE_FLAG="$unicode" \
  -DSHELVER_PLUGINS="$plugins" -DOUTFILE="$setup" -DRESULTS='C:\results.txt' \
  -DLOG='C:\calls.log' "$here/calls.nsi" >"$scratch/makensis.out" 2>&1 ||
  fail "makensis: $(cat "$scratch/makensis.out")"

machine="$scratch/wine-machine"
own_prefix "$template" "$machine"
example_help_environment "$root/examples/prefix" "$machine" "$loader" "$server"
# An index beside each .col file, for /rebuildindex to delete.
for col in "$machine/$HELP"/*.col; do
  printf 'index of %s\n' "$(basename "$col")" >"${col%.col}.chw"
done
own_prefix "$machine" "$scratch/native-machine"

WINEPREFIX="$machine" "$loader" "$setup" /S >/dev/null 2>&1 || fail "the set-up program answered $?"
WINEPREFIX="$machine" "$server" -w

# The same operations with the command, in the same order.
cmd() { "$native" --verbose --prefix "$scratch/native-machine" "$@" || true; }
level_and_key() { sed -n -e 's/^level: /  /p' -e 's/^key: /  /p' -e 's/^key:$/  /p'; }

expected="$scratch/results.expected"
log_expected="$scratch/log.expected"
"$native" --json --prefix "$scratch/native-machine" info | python3 -c '
import json, sys
info = json.load(sys.stdin)
print("Environment: ok")
print("  " + info["helpDirectory"])
print("  " + str(info["defaultCollection"]))
print("  " + str(len(info["collections"])))
for row in info["collections"]:
    print("collection: " + str(row["number"]))
    print("  " + row["title"])
    print("  " + row["folder"] + row["fileName"])
' >"$expected"
{
  cmd location install --ref GadgetDisc --title-location 'C:\Gadgets\gadgets.chm' \
    --title 'Gadget Disc' --volume GADGET1
  cmd location check --ref GadgetDisc
  cmd location remove --ref GadgetDisc
  cmd location check --ref GadgetDisc >"$scratch/check-location.out"
  cat "$scratch/check-location.out"
  echo "ShelverNsis::CheckLocation: /log given twice"
} >"$log_expected"
{
  echo "InstallLocation: ok"
  echo "CheckLocation: ok"
  echo "RemoveLocation: ok"
  echo "CheckLocation: error"
  echo "  No Location of this LocationRef is registered."
  cmd install --contents 'Gadget Kit\Calls' --chm 'C:\Gadgets\gadgets.chm' \
    --chi 'C:\Gadgets\gadgets.chi' --key "$KEY" --title-version 2 >/dev/null
  echo "Install: ok"
  echo "CheckCOL: ok"
  cmd check --contents 'Gadget Kit\Calls' --key "$KEY" | level_and_key
  echo "CheckCOL: ok"
  cmd check --contents 'Gadget Kit\Elsewhere' | level_and_key
  cmd remove --contents 'Gadget Kit\Calls' --key "$KEY" --collection 3 | sed 's/^/message: /'
  echo "Remove: ok"
  cmd check --key "$KEY" >/dev/null
  echo "CheckDocCompilation: error"
  echo "  No title with this unique key is registered."
  echo "unknown option: error"
  echo '  ShelverNsis::CheckLocation: unknown option /bogus ("/--" ends the options)'
  echo "not a number: error"
  echo "  ShelverNsis::Remove: /collection needs a decimal number, not 'three'"
  echo "twice: error"
  echo "  ShelverNsis::CheckLocation: /log given twice"
  cmd location check --ref /GadgetDisc >/dev/null
  echo "after /--: error"
  echo "  No Location of this LocationRef is registered."
  echo "wait not a number: error"
  echo "  ShelverNsis::CheckLocation: /wait needs a decimal number, not 'x'"
  echo "wait below 0: error"
  echo "  ShelverNsis::Remove: /wait needs a number of seconds from 0 to 2147483, not '-1'"
  echo "stack: below"
  if [[ "$unicode" == true ]]; then
    cmd install --contents "$CAFE" --chm 'C:\Gadgets\gadgets.chm' \
      --chi 'C:\Gadgets\gadgets.chi' --key "$KEY" >/dev/null
    echo "Install cafe: ok"
    echo "CheckCOL cafe: ok"
    cmd check --contents "$CAFE" | level_and_key
    echo "Install A-macron: error"
    echo "  ShelverNsis::Install: the contents text holds U+0100 (character 12), which the" \
      "ANSI code page 1252 cannot hold; nothing was done"
    echo "CheckLocation emoji: error"
    echo "  ShelverNsis::CheckLocation: the LocationRef text holds U+1F600 (character 1)," \
      "which the ANSI code page 1252 cannot hold; nothing was done"
  fi
  cmd install --contents 'Gadget Kit\Backed Up' --chm 'C:\Gadgets\gadgets.chm' \
    --chi 'C:\Gadgets\gadgets.chi' --key "$BACKUP_KEY" --title-version 3 --backup \
    --rebuild-index >/dev/null
  cp -R "$scratch/native-machine/$HELP" "$scratch/after-install"
  echo "Install backup: ok"
  cmd remove --contents 'Gadget Kit\Backed Up' --key "$BACKUP_KEY" --all --backup \
    --rebuild-index >/dev/null
  echo "Remove backup: ok"
} >>"$expected"

tr -d '\r' <"$machine/drive_c/results.txt" >"$scratch/results.lf" || fail "no results written"
diff "$expected" "$scratch/results.lf" || fail "the plug-in's answers differ from the command's"
tr -d '\r' <"$machine/drive_c/calls.log" >"$scratch/log.lf" || fail "no log written"
diff "$log_expected" "$scratch/log.lf" || fail "the log file is not the library's messages"
# Both machines went through the same changes: the same backups and the
# same index files deleted after the install with /backup /rebuildindex,
# and again after the removal with them.
[[ -f "$scratch/after-install/Copy of hhcolreg.dat" ]] ||
  fail "the command's install --backup made no backup"
indexes=("$scratch/after-install"/*.chw)
[[ "${#indexes[@]}" == 1 ]] ||
  fail "the command's install --rebuild-index did not delete the default collection's index alone"
diff -r "$scratch/after-install" "$machine/drive_c/after-install" ||
  fail "Install /backup /rebuildindex changed the help files otherwise than the command"
! compgen -G "$scratch/native-machine/$HELP/*.chw" >/dev/null ||
  fail "the command's remove --all --rebuild-index left an index"
diff -r "$scratch/native-machine/$HELP" "$machine/$HELP" ||
  fail "the plug-in changed the help files otherwise than the command"
if [[ "$unicode" == true ]]; then
  "$native" --prefix "$machine" --quiet check --contents "$CAFE" --key "$KEY" ||
    fail "the title is not registered under the Windows-1252 contents path"
  ! grep -qF 'value="A"' "$machine/$HELP"/*.col ||
    fail "U+0100 reached a .col file as a look-alike"
fi

# Another set-up holds the lock: a Linux process's fcntl lock on the lock
# files the calls above made, which the Windows lock under Wine sees. Each
# call waits its /wait bound (the sentence says how long, where the
# default would say two minutes), answers error and changes nothing.
locked="$scratch/locked.exe"
makensis -V2 -DNSIS_TARGET="$nsis_target" -DUNICODE_FLAG="$unicode" \
  -DSHELVER_PLUGINS="$plugins" -DOUTFILE="$locked" -DRESULTS='C:\locked.txt' \
  -DLOG='C:\calls.log' -DLOCKED "$here/calls.nsi" >"$scratch/makensis.out" 2>&1 ||
  fail "makensis (locked): $(cat "$scratch/makensis.out")"
mapfile -t locks < <(find "$machine/drive_c" -name 'shelver-*.lock')
((${#locks[@]} > 0)) || fail "no lock file in the prefix after the calls"
python3 - "${locks[@]}" <<'PY' &
import fcntl, sys, time
held = []
for path in sys.argv[1:]:
    f = open(path, "r+")
    fcntl.lockf(f, fcntl.LOCK_EX)
    held.append(f)
open(sys.argv[1] + ".held", "w").close()
time.sleep(300)
PY
holder=$!
for _ in $(seq 500); do
  [[ -e "${locks[0]}.held" ]] && break
  sleep 0.01
done
[[ -e "${locks[0]}.held" ]] || fail "the lock holder did not start"
cp -R "$machine/$HELP" "$scratch/before-locked"
WINEPREFIX="$machine" "$loader" "$locked" /S >/dev/null 2>&1 ||
  fail "the locked set-up program answered $?"
WINEPREFIX="$machine" "$server" -w
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
rm -f "${locks[0]}.held"
held_for() { echo "  Another set-up holds the lock of hhcolreg.dat (waited $1); nothing was changed."; }
{
  echo "Install locked: error"
  held_for "1 second"
  echo "InstallLocation locked: error"
  held_for "0 seconds"
  echo "Environment locked: error"
  held_for "0 seconds"
} >"$scratch/locked.expected"
tr -d '\r' <"$machine/drive_c/locked.txt" >"$scratch/locked.lf" || fail "no locked results written"
diff "$scratch/locked.expected" "$scratch/locked.lf" ||
  fail "a call under another set-up's lock did not answer the lock's reason"
diff -r "$scratch/before-locked" "$machine/$HELP" ||
  fail "a call under another set-up's lock changed the help files"
echo "nsis calls ($target): every function answered as the command does"
