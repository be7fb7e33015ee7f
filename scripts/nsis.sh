# shellcheck shell=bash
# The NSIS plug-in under Wine: the example set-up programs (examples/nsis)
# for every NSIS target, see tests/nsis/installer.sh, and the plug-in's
# calling form, see tests/nsis/calls.sh.
#
# Sourced by scripts/windows.sh inside windows_all, which calls nsis_test for
# each of its fresh prefixes once that prefix's server has stopped; uses
# ROOT, log of scripts/test and apt_install of scripts/packages.sh.

nsis_packages() { apt_install nsis nsis-pluginapi; }

nsis_test() { # x64 | x86, template prefix of that architecture (not written)
  local targets=() target failed=0
  if [[ "$1" == x64 ]]; then
    targets=(x64)
  else
    targets=(x86-ansi x86-unicode)
  fi
  for target in "${targets[@]}"; do
    local build=win32
    [[ "$target" == x64 ]] && build=win64
    log "nsis $target: the example installer and uninstaller under Wine"
    wine_steady bash "$ROOT/tests/nsis/installer.sh" "$target" "$2" "$ROOT/build/linux/shelver" \
      "$ROOT/build/$build/Plugins" || failed=1
    log "nsis $target: the plug-in's functions under Wine"
    wine_steady bash "$ROOT/tests/nsis/calls.sh" "$target" "$2" "$ROOT/build/linux/shelver" \
      "$ROOT/build/$build/Plugins" || failed=1
  done
  return "$failed"
}
