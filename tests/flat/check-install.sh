#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the flat
# interface's pieces are there: the DLL, its header, both import libraries
# and the CMake target.
#
#   check-install.sh CMAKE BUILD_DIR
set -euo pipefail

cmake="${1:?usage: check-install.sh CMAKE BUILD_DIR}"
build="${2:?}"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/shelver-install.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
status=0
for file in bin/shelverapi.dll include/shelver/ShelverApi.h lib/shelverapi.dll.a \
  lib/shelverapi.lib; do
  if [[ -f "$prefix/$file" ]]; then echo "ok: $file"; else
    echo "FAILED: $file not installed"
    status=1
  fi
done
if grep -q 'shelver::shelverapi' "$prefix"/lib/cmake/shelver/shelverTargets.cmake; then
  echo "ok: the CMake target shelver::shelverapi"
else
  echo "FAILED: no CMake target shelver::shelverapi"
  status=1
fi
exit "$status"
