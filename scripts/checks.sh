#!/usr/bin/env bash
# The habits, checked in seconds before anything is built: every C and C++
# source as clang-format (the repository's .clang-format) writes it, every
# shell script of scripts/, examples/, fuzz/, bench/ and tests/ clean
# under shellcheck, and every relative link of README.md, CHANGELOG.md and
# doc/*.md leading to a file of the tree (scripts/doc-links.sh), and every
# example of README.md and doc/*.md held to the file or the check it names,
# with the check's own drifted fixtures refused (scripts/doc-examples.py). Exit
# status 1 names what fails. (Compiler warnings are the builds' to catch:
# scripts/test configures them with SHELVER_WERROR.)
#
#   scripts/checks.sh          all four checks
#
# Needs clang-format, shellcheck and python3; scripts/test installs them.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

for tool in clang-format shellcheck python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "checks: $tool is missing (scripts/test installs it)" >&2
    exit 1
  fi
done

failed=()

# Sources tracked or not, outside the build folders.
sources=()
while IFS= read -r -d '' file; do
  sources+=("$file")
done < <(find . \( -path ./.git -o -path './build' -o -path './build-*' -o -path ./.cache \) \
  -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  failed+=("clang-format (fix with: clang-format -i FILE)")
fi

# A script is a *.sh file or an executable whose first line names a shell.
scripts=()
while IFS= read -r -d '' file; do
  if [[ "$file" == *.sh ]] || head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b'; then
    scripts+=("$file")
  fi
done < <(find scripts examples fuzz bench tests -type f \( -name '*.sh' -o -perm -u+x \) \
  -print0 | sort -z)
# -x: follow the scripts a script sources, as its directives say.
if ! shellcheck -x "${scripts[@]}"; then
  failed+=("shellcheck")
fi

if ! bash scripts/doc-links.sh >/dev/null; then
  failed+=("doc-links (a link of README.md or doc/ leads nowhere)")
fi

if ! python3 scripts/doc-examples.py >/dev/null || ! python3 scripts/doc-examples.py --self-check >/dev/null; then
  failed+=("doc-examples (an example of README.md or doc/ is not the one tested)")
fi

if ((${#failed[@]} > 0)); then
  printf 'checks: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "checks: ${#sources[@]} sources formatted, ${#scripts[@]} scripts clean, links resolve, examples tested"
