# shellcheck shell=bash
# The example NSIS set-up program (examples/nsis) against the x64 build under
# Wine: see tests/nsis/installer.sh.
#
# Sourced by scripts/windows.sh inside windows_all, which calls nsis_test with
# its fresh 64-bit prefix once that prefix's server has stopped; uses ROOT,
# log of scripts/test and apt_install of scripts/packages.sh.

nsis_test() { # 64-bit template prefix (not written)
  apt_install nsis || return 1
  log "nsis: the example installer and uninstaller under Wine"
  bash "$ROOT/tests/nsis/installer.sh" "$1" "$ROOT/build/linux/shelver" \
    "$ROOT/build/win64/shelver.dll"
}
