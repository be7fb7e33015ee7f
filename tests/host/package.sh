#!/usr/bin/env bash
# cmake --install of the build, then a C++ host that finds it with
# find_package(shelver) and links shelver::shelver; and the installed
# command finds the installed library.
#
#   package.sh BUILD_DIR
set -uo pipefail
BUILD="$1"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/shelver-package-test.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$BUILD" --prefix "$SCRATCH/usr" >/dev/null || fail "cmake --install"
for file in include/shelver/HelpRegistrar.h share/man/man1/shelver.1 bin/shelver \
  lib/cmake/shelver/shelverConfig.cmake; do
  [[ -f "$SCRATCH/usr/$file" ]] || fail "not installed: $file"
done
ls "$SCRATCH"/usr/lib*/libshelver.so >/dev/null 2>&1 || fail "not installed: libshelver.so"

cmake -S "$HERE/consumer" -B "$SCRATCH/consumer" -DCMAKE_PREFIX_PATH="$SCRATCH/usr" \
  -DCMAKE_BUILD_RPATH="$(echo "$SCRATCH"/usr/lib*)" \
  -DCMAKE_CXX_FLAGS="${SHELVER_CONSUMER_FLAGS:-}" \
  -DCMAKE_EXE_LINKER_FLAGS="${SHELVER_CONSUMER_FLAGS:-}" >/dev/null ||
  fail "find_package(shelver)"
cmake --build "$SCRATCH/consumer" >/dev/null || fail "building the consumer"
[[ "$("$SCRATCH/consumer/consumer")" == ok ]] || fail "the consumer's checks"

# The installed command loads the installed library (lib/ beside bin/); on a
# machine with no help files the check fails at discovery.
out="$("$SCRATCH/usr/bin/shelver" --prefix "$SCRATCH/none" --quiet check --key '{X}' 2>&1)"
status=$?
[[ $status == 1 ]] || fail "installed command: exit status $status, expected 1"
[[ "$out" == "Unable to Install help contents" ]] ||
  fail "installed command: $out"
echo "package: ok"
