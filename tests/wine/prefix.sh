# shellcheck shell=bash
# Sourced by the Wine suites that work on a machine of their own
# (tests/wine/differential.sh, tests/wine/mixed-hosts.sh,
# tests/nsis/installer.sh): choosing the loader, a scratch folder, copying a
# prefix, and giving one the example help environment.

# The Wine loader of an architecture; any other word ends the script with
# status 2, as a usage error.
wine_loader() { # x64|x86, the script's name
  case "$1" in
  x64) echo /usr/lib/wine/wine64 ;;
  x86) echo /usr/lib/wine/wine ;;
  *)
    echo "$2: unknown architecture '$1'" >&2
    exit 2
    ;;
  esac
}

# Sets scratch to a new folder, removed when the script ends, its prefix
# ($scratch/wine) first stopped so that no server keeps files open in it.
make_wine_scratch() { # name
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/shelver-$1.XXXXXX")"
  trap 'WINEPREFIX="$scratch/wine" /usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$scratch"' EXIT
}

# A prefix of our own: the template's tree hard-linked, and real copies of
# everything Wine or the tests write (the registry files, the help, program
# and user folders).
own_prefix() { # template, destination
  cp -al "$1" "$2"
  local reg dir
  for reg in system.reg user.reg userdef.reg; do
    if [[ -f "$1/$reg" ]]; then
      rm -f "$2/$reg"
      cp "$1/$reg" "$2/$reg"
    fi
  done
  for dir in ProgramData "Program Files" users; do
    rm -rf "$2/drive_c/$dir"
    if [[ -d "$1/drive_c/$dir" ]]; then
      cp -R "$1/drive_c/$dir" "$2/drive_c/$dir"
    else
      mkdir -p "$2/drive_c/$dir"
    fi
  done
}

# The example's collection keys (examples/prefix/system.reg, Wine's format)
# as a file regedit imports.
example_collection_keys() { # example prefix
  echo REGEDIT4
  awk '
    /^\[/ {
      keep = index($0, "[Software\\\\Microsoft\\\\HTML Help Collections\\\\") == 1
      if (keep) { sub(/\] [0-9]+$/, "]"); print ""; print }
      next
    }
    keep && /^[@"]/ { print }
  ' "$1/system.reg" | sed '/^\[/{s/\\\\/\\/g;s/^\[/[HKEY_LOCAL_MACHINE\\/}'
}

# The example help environment in a prefix of our own: its HTML Help folder
# in place of the prefix's, and the collections' display titles imported
# into the prefix's registry.
example_help_environment() { # example prefix, prefix, loader, server
  local help="drive_c/ProgramData/Microsoft/HTML Help"
  rm -rf "${2:?}/$help"
  mkdir -p "$2/$help"
  cp -R "$1/$help/." "$2/$help/"
  example_collection_keys "$1" >"$2/drive_c/collections.reg"
  WINEPREFIX="$2" "$3" regedit /S 'C:\collections.reg' || {
    echo "FAILED: importing the collection keys"
    exit 1
  }
  rm "$2/drive_c/collections.reg"
  WINEPREFIX="$2" "$4" -w
}
