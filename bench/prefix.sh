# shellcheck shell=bash
# Sourced by bench/run and bench/profile: the real Wine prefix the fresh
# figures run on, made as the Wine suites make theirs, and its copy with
# system.reg cut to the HTML Help keys.

BENCH_LOADER=/usr/lib/wine/wine64
BENCH_SERVER=/usr/lib/wine/wineserver

# shellcheck source=tests/wine/prefix.sh
source "$ROOT/tests/wine/prefix.sh"

# A 64-bit prefix by wineboot (no Mono or Gecko: nothing to download), with
# the example help environment and its collection keys in the registry.
bench_real_prefix() { # dir
  WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
    "$BENCH_LOADER" wineboot -i >/dev/null 2>&1 || {
    echo "bench: wineboot failed for $1" >&2
    return 1
  }
  WINEPREFIX="$1" "$BENCH_SERVER" -w
  WINEDEBUG=-all example_help_environment "$ROOT/examples/prefix" "$1" "$BENCH_LOADER" \
    "$BENCH_SERVER"
}

# The same machine, except that system.reg holds only its header and the
# sections under HKLM\Software\Microsoft\HTML Help Collections.
bench_cut_prefix() { # real prefix, dir
  own_prefix "$1" "$2"
  awk '
    /^\[/ { seen = 1; keep = index($0, "[Software\\\\Microsoft\\\\HTML Help Collections\\\\") == 1 }
    !seen || keep { print }
  ' "$1/system.reg" >"$2/system.reg"
}

bench_stop_prefix() { # dir
  [[ -d "$1" ]] || return 0
  WINEPREFIX="$1" timeout 60 "$BENCH_SERVER" -w 2>/dev/null ||
    WINEPREFIX="$1" "$BENCH_SERVER" -k 2>/dev/null || true
}
