#!/usr/bin/env bash
# scripts/release-notes.sh, which the release job runs before publishing:
# the matching tag prints the version's entry; a tag of another version, a
# changelog without the entry, or with an empty one, fails saying so.
set -euo pipefail
repo=$(cd -- "$(dirname -- "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-release-notes.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
printf '#pragma once\n#define TALLOWMERE_VERSION "2.3.4"\n' >"$scratch/version.h"
printf '# Changelog\n\n## [2.3.4] - 2026-12-20\n\n- Fixed a thing.\n\n## [2.3.3] - 2026-12-01\n\n- Older.\n' >"$scratch/with-entry.md"
printf '# Changelog\n\n## [2.3.3] - 2026-12-01\n\n- Older.\n' >"$scratch/without-entry.md"
printf '# Changelog\n\n## [2.3.4] - 2026-12-20\n\n## [2.3.3] - 2026-12-01\n\n- Older.\n' >"$scratch/empty-entry.md"

# name | tag | changelog | expected exit | expected text (output or error)
cases=(
  "the matching tag" v2.3.4 with-entry.md 0 "- Fixed a thing."
  "another version's tag" v2.3.3 with-entry.md 1 "the tag v2.3.3 is not v2.3.4"
  "a tag without its v" 2.3.4 with-entry.md 1 "the tag 2.3.4 is not v2.3.4"
  "no entry for the version" v2.3.4 without-entry.md 1 "has no entry for 2.3.4"
  "an empty entry" v2.3.4 empty-entry.md 1 "has no entry for 2.3.4"
)
failures=0
for ((i = 0; i < ${#cases[@]}; i += 5)); do
  status=0
  output=$("$repo/scripts/release-notes.sh" "${cases[i + 1]}" "$scratch/${cases[i + 2]}" "$scratch/version.h" 2>&1) ||
    status=$?
  if ((status == cases[i + 3])) && grep -qF -- "${cases[i + 4]}" <<<"$output" && ! grep -qF 'Older.' <<<"$output"; then
    echo "release_notes: ok      ${cases[i]}"
  else
    echo "release_notes: FAILED  ${cases[i]}: expected exit ${cases[i + 3]} and '${cases[i + 4]}', got exit $status:"
    echo "$output"
    failures=$((failures + 1))
  fi
done
# The repository's own version has its entry, so tagging it can publish.
version=$(python3 "$repo/scripts/read_version.py")
if "$repo/scripts/release-notes.sh" "v$version" >/dev/null; then
  echo "release_notes: ok      CHANGELOG.md has an entry for $version"
else
  failures=$((failures + 1))
fi
((failures == 0))
