# shellcheck shell=bash
# The release made and checked end to end (scripts/release, doc/release.md):
# see tests/release/release.sh, which builds it twice, the second time from
# fresh build folders, and compares the bytes.
#
# Sourced by scripts/test after the Windows suites (it needs MinGW-w64, Wine
# and its 32-bit side, which scripts/windows.sh installs); uses ROOT, JOBS,
# log of scripts/test and apt_install of scripts/packages.sh.

release_packages() {
  apt_install debhelper dpkg-dev lintian fakeroot zip man-db pkg-config nsis nsis-pluginapi \
    wixl msitools binutils-mingw-w64-x86-64
}

release_test() {
  release_packages
  log "release: dist/ made and checked (the zip, the Debian packages, the set-up programs from the zip)"
  SHELVER_JOBS="$JOBS" bash "$ROOT/tests/release/release.sh"
}
