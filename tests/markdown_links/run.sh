#!/usr/bin/env bash
# Every Markdown file in the repository passes scripts/check-links.sh, and the
# checker fails on a fixture of broken links (each one named) while passing
# the links beside them that GitHub resolves, so a passing run means
# something. Without node or npm the test is skipped (exit 77).
set -euo pipefail
here=$(cd -- "$(dirname -- "$0")" && pwd)
repo=$(cd -- "$here/../.." && pwd)
for tool in node npm git; do
  command -v "$tool" >/dev/null 2>&1 || { echo "markdown_links: no $tool; skipped"; exit 77; }
done

failures=0
check() {  # check PASSED WHAT [DETAIL]
  if [[ "$1" == 1 ]]; then
    echo "markdown_links: ok      $2"
  else
    echo "markdown_links: FAILED  $2${3:+: $3}"
    failures=$((failures + 1))
  fi
}

status=0
output=$("$repo/scripts/check-links.sh" 2>&1) || status=$?
check "$((status == 0))" "every link and image in the repository's Markdown files holds" "$output"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-links.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/docs"
printf 'png' >"$scratch/docs/picture.png"
cat >"$scratch/docs/guide.md" <<'MARKDOWN'
# Guide

## The host's threads

## Émoji & "quotes"

## Twice

## Twice
MARKDOWN
# The fixture's README: one link a line, so a warning's line number says
# which link it is about. Lines 3-9 hold, lines 10-14 are broken.
good_links=(
  '[guide](docs/guide.md)'
  '[threads](docs/guide.md#the-hosts-threads)'
  '[accents](docs/guide.md#émoji--quotes)'
  '[second of two](docs/guide.md#twice-1)'
  '[here](#front-door)'
  '![picture](docs/picture.png)'
  '[another site](https://example.org/nowhere)'
)
broken_links=(
  '[gone](docs/gone.md)'
  '[no such heading](#back-door)'
  '[no such heading there](docs/guide.md#the-host-threads)'
  '![no picture](docs/missing.png)'
  '[no third](docs/guide.md#twice-2)'
)
printf '%s\n' '# Front door' '' "${good_links[@]}" "${broken_links[@]}" >"$scratch/README.md"
status=0
output=$("$repo/scripts/check-links.sh" "$scratch/README.md" "$scratch/docs/guide.md" 2>&1) || status=$?
check "$((status == 1))" "a broken link fails the check (exit $status)" "$output"
warned() { grep -qE "^ *$1:[0-9]+-" <<<"$output"; }
line=3
for link in "${good_links[@]}"; do
  check "$(warned "$line" && echo 0 || echo 1)" "$link holds, as GitHub resolves it" "$output"
  line=$((line + 1))
done
for link in "${broken_links[@]}"; do
  check "$(warned "$line" && echo 1 || echo 0)" "$link is named broken" "$output"
  line=$((line + 1))
done
((failures == 0))
