# shellcheck shell=bash
# The example Windows Installer package (examples/msi) under Wine, x64 in the
# 64-bit prefix and x86 in the 32-bit one: see tests/msi/installer.sh.
#
# Sourced by scripts/windows.sh, whose windows_packages calls msi_packages and
# whose windows_all calls msi_test with each fresh prefix once its server has
# stopped; uses ROOT, log of scripts/test and apt_install of
# scripts/packages.sh.

msi_packages() { apt_install wixl msitools; }

msi_test() { # x64|x86, template prefix of that architecture (not written), build dir name
  log "msi $1: the example package installed, uninstalled and rolled back under Wine"
  wine_steady bash "$ROOT/tests/msi/installer.sh" "$1" "$2" "$ROOT/build/linux/shelver" \
    "$ROOT/build/$3/installers/msi/ShelverCA.dll"
}
