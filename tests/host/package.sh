#!/usr/bin/env bash
# cmake --install of the build: the library with its SONAME and links, the
# header, the command, its manual page, shell completion, the licence, the
# pkg-config file and the CMake package; then a C++ host that finds it with
# find_package(shelver) and links shelver::shelver, a C host built with
# pkg-config's flags, and the installed command finding the installed
# library.
#
#   package.sh BUILD_DIR
set -uo pipefail
BUILD="$1"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/shelver-package-test.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

cmake --install "$BUILD" --prefix "$SCRATCH/usr" >/dev/null || fail "cmake --install"
for file in include/shelver/HelpRegistrar.h share/man/man1/shelver.1 bin/shelver \
  lib/cmake/shelver/shelverConfig.cmake share/bash-completion/completions/shelver \
  share/zsh/site-functions/_shelver share/doc/shelver/LICENSE lib/pkgconfig/shelver.pc; do
  [[ -f "$SCRATCH/usr/$file" ]] || fail "not installed: $file"
done
LIB="$SCRATCH/usr/lib"
REAL="libshelver.so.${SHELVER_VERSION:?}"
[[ -f "$LIB/$REAL" && ! -L "$LIB/$REAL" ]] || fail "not installed: $REAL"
[[ "$(readlink "$LIB/libshelver.so.0")" == "$REAL" ]] || fail "libshelver.so.0 link"
[[ "$(readlink "$LIB/libshelver.so")" == libshelver.so.0 ]] || fail "libshelver.so link"
SONAME="$(objdump -p "$LIB/$REAL" | awk '$1 == "SONAME" { print $2 }')"
[[ "$SONAME" == libshelver.so.0 ]] || fail "SONAME is '$SONAME'"
# The bash completion reads (zsh's too, where zsh is installed) and offers
# the commands.
COMPLETION="$SCRATCH/usr/share/bash-completion/completions/shelver"
bash -n "$COMPLETION" || fail "the bash completion does not parse"
if command -v zsh >/dev/null; then
  zsh -n "$SCRATCH/usr/share/zsh/site-functions/_shelver" || fail "the zsh completion does not parse"
fi
offered="$(bash -c '
_init_completion() { cur="${COMP_WORDS[COMP_CWORD]}"; prev="${COMP_WORDS[COMP_CWORD-1]}"
  words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }
_filedir() { :; }
source "$1"
COMP_WORDS=(shelver --prefix /tmp/p lo); COMP_CWORD=3; _shelver; echo "${COMPREPLY[*]}"
COMP_WORDS=(shelver location install --ti); COMP_CWORD=3; _shelver; echo "${COMPREPLY[*]}"
' _ "$COMPLETION")"
[[ "$offered" == "location"$'\n'"--title-location --title" ]] ||
  fail "the bash completion offers: $offered"
grep -q "Copyright (c) 2026 the shelver developers" "$SCRATCH/usr/share/doc/shelver/LICENSE" ||
  fail "the licence's copyright line"

cmake -S "$HERE/consumer" -B "$SCRATCH/consumer" -DCMAKE_PREFIX_PATH="$SCRATCH/usr" \
  -DCMAKE_BUILD_RPATH="$LIB" \
  -DCMAKE_CXX_FLAGS="${SHELVER_CONSUMER_FLAGS:-}" \
  -DCMAKE_EXE_LINKER_FLAGS="${SHELVER_CONSUMER_FLAGS:-}" >/dev/null ||
  fail "find_package(shelver)"
cmake --build "$SCRATCH/consumer" >/dev/null || fail "building the consumer"
[[ "$("$SCRATCH/consumer/consumer")" == ok ]] || fail "the consumer's checks"
# The consumer records the SONAME, not the file it was linked with.
objdump -p "$SCRATCH/consumer/consumer" | grep -q 'NEEDED *libshelver.so.0$' ||
  fail "the consumer does not need libshelver.so.0"

# pkg-config, from the moved tree too: the file knows its prefix from where
# it lies.
mv "$SCRATCH/usr" "$SCRATCH/moved"
export PKG_CONFIG_PATH="$SCRATCH/moved/lib/pkgconfig"
[[ "$(pkg-config --modversion shelver)" == "$SHELVER_VERSION" ]] || fail "pkg-config --modversion"
CFLAGS="$(pkg-config --cflags shelver)"
LIBS="$(pkg-config --libs shelver)"
printf '#include <shelver/HelpRegistrar.h>\nint main(void) { return HelpRegistrarOrdinal(SHELVER_ORD_REMOVE) ? 0 : 1; }\n' \
  >"$SCRATCH/pc.c"
# shellcheck disable=SC2086 # pkg-config's flags are words
cc $CFLAGS "$SCRATCH/pc.c" $LIBS ${SHELVER_CONSUMER_FLAGS:-} -o "$SCRATCH/pc" ||
  fail "a C host with pkg-config's flags"
objdump -p "$SCRATCH/pc" | grep -q 'NEEDED *libshelver.so.0$' ||
  fail "the pkg-config host does not need libshelver.so.0"
LD_LIBRARY_PATH="$SCRATCH/moved/lib" "$SCRATCH/pc" || fail "the pkg-config host"

# The installed command loads the installed library (lib/ beside bin/); on a
# machine with no help files the check fails for that reason.
out="$("$SCRATCH/moved/bin/shelver" --prefix "$SCRATCH/none" --quiet check --key '{X}' 2>&1)"
status=$?
[[ $status == 1 ]] || fail "installed command: exit status $status, expected 1"
[[ "$out" == "shelver: cannot use the Wine prefix $SCRATCH/none: No such file or directory" ]] ||
  fail "installed command: $out"
mkdir -p "$SCRATCH/none"
out="$("$SCRATCH/moved/bin/shelver" --prefix "$SCRATCH/none" -q check --key '{X}' 2>&1)"
[[ "$out" == "shelver: no help registry: cannot read C:\\windows\\Help\\hhcolreg.dat"* ]] ||
  fail "installed command: $out"
echo "package: ok"
