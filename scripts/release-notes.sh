#!/usr/bin/env bash
# Prints the release notes of a version tag: the version's entry in
# CHANGELOG.md, without its heading. Fails, saying why, when the tag is not
# v<the version in plugin/version.h>, or when CHANGELOG.md has no entry, or
# an empty one, for that version. The release job runs it before it publishes.
#
# usage: scripts/release-notes.sh TAG [CHANGELOG [VERSION_HEADER]]
set -euo pipefail
repo=$(cd -- "$(dirname -- "$0")/.." && pwd)
[[ $# -ge 1 && $# -le 3 ]] || { echo "usage: $0 TAG [CHANGELOG [VERSION_HEADER]]" >&2; exit 2; }
tag=$1
changelog=${2:-$repo/CHANGELOG.md}
header=${3:-$repo/plugin/version.h}

# The one version reader; it fails, saying why, on a missing or malformed line.
version=$(python3 "$repo/scripts/read_version.py" "$header")
if [[ "$tag" != "v$version" ]]; then
  echo "release-notes: the tag $tag is not v$version, the version in $header" >&2
  exit 1
fi

# The lines after '## [<version>]' up to the next '## ' heading.
# A CRLF checkout's carriage returns are not part of the notes.
notes=$(awk -v heading="## [$version]" '
  { sub(/\r$/, "") }
  index($0, heading) == 1 { inside = 1; next }
  inside && /^## / { exit }
  inside { print }
' "$changelog")
if [[ -z "${notes//[[:space:]]/}" ]]; then
  echo "release-notes: $changelog has no entry for $version (a '## [$version] - <date>' heading and its notes)" >&2
  exit 1
fi
printf '%s\n' "$notes" | sed -e '/./,$!d'
