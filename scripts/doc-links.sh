#!/usr/bin/env bash
# Every relative link of the front page and the task pages must lead to a
# file of the tree, and a link to a heading (page.md#heading) to a heading
# that page has, so that moving or renaming a page cannot strand a reader.
# Links to other sites are not followed. Exit status 1 lists the broken ones.
#
#   scripts/doc-links.sh [FILE.md...]    default: README.md, CHANGELOG.md and doc/*.md
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

if (($# == 0)); then
  set -- README.md CHANGELOG.md doc/*.md
fi

# The anchor a heading gets: lower case, punctuation dropped, spaces as "-".
slug() {
  local text="${1,,}"
  text="$(printf '%s' "$text" | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g')"
  printf '%s' "$text"
}

has_heading() { # page anchor
  local line
  while IFS= read -r line; do
    [[ "$(slug "${line#"${line%%[!#]*}"}" | sed 's/^-*//')" == "$2" ]] && return 0
  done < <(grep -E '^#{1,6} ' "$1")
  return 1
}

broken=()
for page in "$@"; do
  dir="$(dirname "$page")"
  # Links outside fenced code blocks: the target of each "](...)".
  while IFS= read -r target; do
    case "$target" in
    http://* | https://* | mailto:*) continue ;;
    esac
    path="${target%%#*}"
    anchor=""
    [[ "$target" == *"#"* ]] && anchor="${target#*#}"
    if [[ -z "$path" ]]; then
      file="$page"
    else
      file="$dir/$path"
    fi
    resolved="$(realpath -m "$file")"
    if [[ "$resolved" != "$ROOT"/* || ! -f "$resolved" ]]; then
      broken+=("$page: $target: no such file in the tree")
    elif [[ -n "$anchor" ]] && ! has_heading "$resolved" "$anchor"; then
      broken+=("$page: $target: no such heading")
    fi
  done < <(awk '/^ *```/ { fenced = !fenced; next } !fenced' "$page" |
    grep -oE '\]\([^) ]+\)' | sed -e 's/^](//' -e 's/)$//')
done

if ((${#broken[@]} > 0)); then
  printf 'doc-links: %s\n' "${broken[@]}" >&2
  exit 1
fi
echo "doc-links: $# pages, every link resolves"
