# shellcheck shell=bash
# Windows builds (MinGW x64 and x86) and their test suites under Wine.
#
# Sourced by scripts/test, which calls windows_all; uses its ROOT, JOBS, log
# and apt_install. Each run makes one fresh 64-bit prefix (for x64) and one
# fresh WINEARCH=win32 prefix (for x86) in a temporary folder, runs ctest of
# each build under its prefix through cmake/wine-run, and stops the prefixes'
# servers and removes them at the end, also when something fails.

WINE_LOADER_X64=/usr/lib/wine/wine64
WINE_LOADER_X86=/usr/lib/wine/wine
WINE_SERVER=/usr/lib/wine/wineserver
WINDOWS_TMP=""

# Runs a command, and the Wine processes it starts, in a fixed address
# layout: on a randomized one, Wine 8 fails about one start in a few
# thousand, silently under WINEDEBUG=-all (see cmake/wine-run).
wine_steady() { setarch "$(uname -m)" --addr-no-randomize "$@"; }

windows_packages() {
  apt_install g++-mingw-w64-x86-64 g++-mingw-w64-i686 googletest wine64
  # The NSIS plug-in is built with these and tested with makensis.
  # shellcheck source=scripts/nsis.sh
  source "$ROOT/scripts/nsis.sh"
  nsis_packages
  # The example Windows Installer package is built with wixl and msibuild.
  # shellcheck source=scripts/msi.sh
  source "$ROOT/scripts/msi.sh"
  msi_packages
  if ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      if [[ "$(id -u)" != 0 ]]; then
        echo "missing packages: wine32:i386 (run as root to install them)" >&2
        exit 1
      fi
      dpkg --add-architecture i386
      # shellcheck disable=SC2034 # read by apt_install (scripts/packages.sh)
      APT_UPDATED=0 # the new architecture's package lists
    fi
    apt_install wine32:i386
  fi
}

windows_make_prefix() { # dir, WINEARCH, loader
  # No Mono or Gecko: nothing to download, nothing the tests need.
  WINEPREFIX="$1" WINEARCH="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
    wine_steady "$3" wineboot -i >/dev/null 2>&1 &&
    WINEPREFIX="$1" "$WINE_SERVER" -w
}

windows_stop_prefix() { # dir
  [[ -d "$1" ]] || return 0
  WINEPREFIX="$1" timeout 60 "$WINE_SERVER" -w 2>/dev/null ||
    WINEPREFIX="$1" "$WINE_SERVER" -k 2>/dev/null || true
}

windows_cleanup() {
  [[ -n "$WINDOWS_TMP" ]] || return 0
  windows_stop_prefix "$WINDOWS_TMP/x64"
  windows_stop_prefix "$WINDOWS_TMP/x86"
  rm -rf "$WINDOWS_TMP"
  WINDOWS_TMP=""
}

windows_build() { # preset of CMakePresets.json (its build folder is build/PRESET)
  log "build $1"
  (cd "$ROOT" && cmake --preset "$1" -DSHELVER_WERROR=ON >/dev/null) || return 1
  (cd "$ROOT" && cmake --build --preset "$1" -j "$JOBS") || return 1
}

windows_test() { # build dir name, prefix variable, prefix dir
  log "test $1 under Wine"
  (cd "$ROOT/build/$1" && env "$2=$3" ctest --output-on-failure -j "$JOBS")
}

windows_differential() { # arch, prefix, build dir name
  log "differential $1: the Windows command under Wine against the Linux one"
  windows_stop_prefix "$2"
  # The builds with the test switches (tests/switches): both sides' debug
  # output is collected in a file and compared too.
  wine_steady bash "$ROOT/tests/wine/differential.sh" "$1" "$2" \
    "$ROOT/build/linux/switched/shelver" "$ROOT/build/$3/switched/shelver.exe"
}

windows_mixed_hosts() { # arch, prefix, build dir name
  log "mixed hosts $1: Linux shelver and Windows shelver.exe on one prefix at once"
  windows_stop_prefix "$2"
  local args=("$1" "$2" "$ROOT/build/linux/shelver" "$ROOT/build/$3/shelver.exe")
  wine_steady bash "$ROOT/tests/wine/mixed-hosts.sh" "${args[@]}" 3 || return 1
  # The same test with the Windows side's file lock switched off (the test
  # build of tests/switches) must fail.
  local switched=("$1" "$2" "$ROOT/build/linux/shelver" "$ROOT/build/$3/switched/shelver.exe")
  if SHELVER_TEST_MUTEX_ONLY=1 wine_steady bash "$ROOT/tests/wine/mixed-hosts.sh" \
    "${switched[@]}" 1 >/dev/null 2>&1; then
    echo "mixed hosts $1: passed with the Windows side's file lock switched off" >&2
    return 1
  fi
}

windows_all() {
  windows_packages
  WINDOWS_TMP="$(mktemp -d "${TMPDIR:-/tmp}/shelver-wine.XXXXXX")"
  trap windows_cleanup EXIT
  trap 'windows_cleanup; exit 130' INT TERM

  # The prefixes take a while to make: make them while the builds run.
  log "make Wine prefixes in $WINDOWS_TMP"
  windows_make_prefix "$WINDOWS_TMP/x64" win64 "$WINE_LOADER_X64" &
  local pid64=$!
  windows_make_prefix "$WINDOWS_TMP/x86" win32 "$WINE_LOADER_X86" &
  local pid86=$!

  local failed=() ready64=1 ready86=1
  windows_build win64 || { failed+=("build win64"); ready64=0; }
  windows_build win32 || { failed+=("build win32"); ready86=0; }
  wait "$pid64" || { failed+=("64-bit Wine prefix"); ready64=0; }
  wait "$pid86" || { failed+=("32-bit Wine prefix"); ready86=0; }

  if ((ready64)); then
    windows_test win64 SHELVER_WINEPREFIX_X64 "$WINDOWS_TMP/x64" || failed+=("tests win64")
    windows_differential x64 "$WINDOWS_TMP/x64" win64 || failed+=("differential x64")
    windows_mixed_hosts x64 "$WINDOWS_TMP/x64" win64 || failed+=("mixed hosts x64")
    windows_stop_prefix "$WINDOWS_TMP/x64"
    nsis_test x64 "$WINDOWS_TMP/x64" || failed+=("nsis x64")
    msi_test x64 "$WINDOWS_TMP/x64" win64 || failed+=("msi x64")
  fi
  if ((ready86)); then
    windows_test win32 SHELVER_WINEPREFIX_X86 "$WINDOWS_TMP/x86" || failed+=("tests win32")
    windows_differential x86 "$WINDOWS_TMP/x86" win32 || failed+=("differential x86")
    windows_mixed_hosts x86 "$WINDOWS_TMP/x86" win32 || failed+=("mixed hosts x86")
    windows_stop_prefix "$WINDOWS_TMP/x86"
    nsis_test x86 "$WINDOWS_TMP/x86" || failed+=("nsis x86")
    msi_test x86 "$WINDOWS_TMP/x86" win32 || failed+=("msi x86")
  fi

  windows_cleanup
  trap - EXIT INT TERM
  if ((${#failed[@]} > 0)); then
    printf 'Windows: failed: %s\n' "${failed[@]}" >&2
    return 1
  fi
}
