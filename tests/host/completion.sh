#!/usr/bin/env bash
# The bash completion, run by bash itself: each case sets the words of a
# command line as readline splits them (at '=' too) and calls _shelver.
set -uo pipefail
SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=scripts/packages.sh
source "$SOURCE_DIR/scripts/packages.sh"
apt_install bash-completion
# shellcheck disable=SC1091 # installed by the package above
source /usr/share/bash-completion/bash_completion
# shellcheck source=completions/shelver.bash
source "$SOURCE_DIR/completions/shelver.bash"

SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/shelver-completion.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/prefix-one" "$SCRATCH/help"
touch "$SCRATCH/help/widgets.chm" "$SCRATCH/help/widgets.chi" "$SCRATCH/help/notes.txt"
FAILURES=0
CHECKS=0

# complete "EXPECTED REPLIES" WORD... : the last word is the one completed.
complete_is() {
  local expected="$1"
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  # Readline's line: no blank around an '=' it split at.
  COMP_LINE="$1"
  local i
  for ((i = 1; i < ${#COMP_WORDS[@]}; i++)); do
    if [[ "${COMP_WORDS[i]}" == "=" || "${COMP_WORDS[i - 1]}" == "=" ]]; then
      COMP_LINE+="${COMP_WORDS[i]}"
    else
      COMP_LINE+=" ${COMP_WORDS[i]}"
    fi
  done
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _shelver shelver "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got="$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')"
  got="${got% }"
  CHECKS=$((CHECKS + 1))
  if [[ "$got" != "$expected" ]]; then
    FAILURES=$((FAILURES + 1))
    printf 'FAIL [%s]: got "%s", expected "%s"\n' "$COMP_LINE" "$got" "$expected"
  fi
}

complete_is "install" shelver inst
complete_is "install" shelver location inst
complete_is "--strict" shelver remove --st
complete_is "--in-place" shelver fmt x --in
complete_is "lint list location" shelver l
complete_is "$SCRATCH/prefix-one" shelver --prefix "$SCRATCH/prefix-"
# --opt=VALUE: readline makes "--prefix" "=" "VALUE" of it.
complete_is "$SCRATCH/prefix-one" shelver --prefix = "$SCRATCH/prefix-"
complete_is "install" shelver --prefix = "$SCRATCH/prefix-one" inst
complete_is "$SCRATCH/help/widgets.chm" shelver install --chm = "$SCRATCH/help/w"
complete_is "$SCRATCH/help/widgets.chi" shelver install --chi "$SCRATCH/help/w"
complete_is "" shelver install --collection = ""
complete_is "" shelver install --key = "{"
# A number follows --wait: neither commands nor options.
complete_is "" shelver --wait ""
complete_is "" shelver doctor --fix = ""
complete_is "--contents" shelver --prefix = "$SCRATCH/prefix-one" install --cont

echo "$CHECKS checks, $FAILURES failed"
((FAILURES == 0))
