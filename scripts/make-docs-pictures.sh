#!/usr/bin/env bash
# Makes the documentation's pictures, docs/*.png, with the simulated host from the
# shipped scenarios that docs/pictures.txt names, and copies them into docs/.
# The test docs_pictures_test (tests/sim/) checks them against what the host
# draws now, so run this after a change that shows in them and commit them.
#
# usage: scripts/make-docs-pictures.sh [BUILD_DIR]   (default build/ci)
#
# The ci preset builds on Dear ImGui 1.75, which the test checks against;
# Debian's 1.86 lays the settings page out a few pixels apart.
#
# A picture depends on the fonts (the overlay's, Ubuntu Bold, comes from
# scripts/fetch-overlay-font.sh) and on Mesa's llvmpipe, whose vector width
# is held at 128 bits here and in the test so that any x86-64 machine draws
# the same pixels.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/ci}
if [[ ! -x "$build/tallowmere-sim" ]]; then
  cmake --preset "$(basename "$build")" >/dev/null
  cmake --build "$build" --target tallowmere-sim
fi
if [[ ! -f "$build/data/fonts/Ubuntu-Bold.ttf" ]]; then
  echo "make-docs-pictures: $build/data/fonts/Ubuntu-Bold.ttf is missing; run scripts/fetch-overlay-font.sh and build again" >&2
  exit 1
fi
export LP_NATIVE_VECTOR_WIDTH=128

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
while read -r picture scenario shot; do
  [[ -z "$picture" || "$picture" == \#* ]] && continue
  # A plain name is a shipped scenario; one with a folder is from the root.
  [[ "$scenario" == */* ]] || scenario="scenarios/$scenario"
  out="$scratch/$(basename "${scenario%.scenario}")"
  "$build/tallowmere-sim" --out "$out" "$scenario" >/dev/null
  cp "$out/$shot" "docs/$picture"
  echo "make-docs-pictures: docs/$picture from $scenario ($shot)"
done < docs/pictures.txt
