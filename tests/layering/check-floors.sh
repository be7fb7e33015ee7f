#!/usr/bin/env bash
# Shows that the build itself refuses an include that points up a floor: a
# scratch copy of the core builds as it is, then each planted include below
# (one at a time) must make its floor's library fail to compile on that
# include.
#
# Usage: check-floors.sh SOURCE_ROOT SCRATCH_DIR CMAKE GENERATOR C_COMPILER CXX_COMPILER
set -u
root=${1:?usage: check-floors.sh SOURCE_ROOT SCRATCH_DIR CMAKE GENERATOR CC CXX}
scratch=${2:?}
cmake=${3:?}
generator=${4:?}
cc=${5:?}
cxx=${6:?}

# Floor library | file to plant in (pattern, first match; a header fails
# the sources of its floor that include it) | include planted
cases=(
  "shelver_seam|platform/Machine.cpp|foundation/QuickString.h"
  "shelver_foundation|foundation/*.cpp|registrar/RUVURari.h"
  "shelver_foundation|foundation/*.cpp|markup/Parser.h"
  "shelver_backend|platform/posix/*.cpp|markup/Parser.h"
  "shelver_markup|markup/*.cpp|platform/posix/RegFile.h"
  "shelver_markup|markup/*.cpp|registrar/RUVURari.h"
  "shelver_registrar_model|registrar/model/*.cpp|registrar/RUVURari.h"
  "shelver_registrar_model|registrar/model/*.h|registrar/OperationLock.h"
  "shelver_survey|host/survey/*.cpp|registrar/model/Records.h"
)

fail() {
  echo "check-floors: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch/src"
for part in CMakeLists.txt LICENSE cmake include platform foundation markup registrar host; do
  cp -R "$root/$part" "$scratch/src/" || fail "cannot copy $part"
done
build=$scratch/build
"$cmake" -S "$scratch/src" -B "$build" -G "$generator" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_CXX_COMPILER="$cxx" -DSHELVER_TESTS=OFF >"$scratch/configure.log" 2>&1 ||
  fail "the scratch copy does not configure (see $scratch/configure.log)"

targets=(shelver_seam shelver_foundation shelver_backend shelver_markup shelver_registrar_model
  shelver_survey)
"$cmake" --build "$build" --parallel 4 --target "${targets[@]}" >"$scratch/clean.log" 2>&1 ||
  fail "the unplanted copy does not build (see $scratch/clean.log)"
echo "unplanted copy builds: ${targets[*]}"

status=0
for entry in "${cases[@]}"; do
  IFS='|' read -r target pattern header <<<"$entry"
  file=$(compgen -G "$scratch/src/$pattern" | sort | head -n 1)
  [ -f "$file" ] || fail "no file matches $pattern"
  [ -f "$scratch/src/$header" ] || fail "$header is gone: pick another header to plant"
  cp "$file" "$file.orig"
  printf '\n#include "%s"\n' "$header" >>"$file"
  log=$scratch/planted.log
  if "$cmake" --build "$build" --parallel 4 --target "$target" >"$log" 2>&1; then
    echo "NOT REFUSED: ${file#"$scratch/src/"} including $header still builds $target" >&2
    status=1
  elif ! grep -q "$header" "$log"; then
    echo "$target failed, but not on $header:" >&2
    cat "$log" >&2
    status=1
  else
    echo "refused: ${file#"$scratch/src/"} including $header ($target)"
  fi
  mv "$file.orig" "$file"
done
exit $status
