#!/usr/bin/env bash
# Puts the game's overlay font, Ubuntu Bold, where the build hands it to the
# simulated host (.cache/fonts/Ubuntu-Bold.ttf, git-ignored), so the overlay
# is measured and drawn in the font players see. The font comes from the npm
# package @fontsource/ubuntu (Ubuntu Font Licence 1.0, copied beside it) as
# WOFF2, and Debian's woff2_decompress turns it into TrueType.
#
# usage: scripts/fetch-overlay-font.sh [DEST_DIR]   (default <repo>/.cache/fonts)
#
# Safe to run repeatedly: a valid font already in place is kept. Nothing here
# fails the caller: without npm, the network or woff2_decompress the host
# stands DejaVu Sans Bold in, and says so in every timeline's header.
set -uo pipefail

repo_root=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd)
dest=${1:-"$repo_root/.cache/fonts"}
font="$dest/Ubuntu-Bold.ttf"

package="@fontsource/ubuntu@5.3.0"
woff2_in_package="package/files/ubuntu-latin-700-normal.woff2"
# The bold Latin face of that release; npm checks the package against the
# registry's own digest as well.
woff2_sha256="3658a0717e347c1db8d80dd565584b9dc56769fbf87909c50a4a7740206ec5f7"

log() { printf 'fetch-overlay-font: %s\n' "$*" >&2; }
give_up() {
  log "$*; the simulated host stands DejaVu Sans Bold in for Ubuntu-Bold.ttf"
  exit 0
}

# A TrueType file: the sfnt version 1.0 tag, then the glyph outlines and the
# names a font needs.
is_truetype() {
  [[ -s "$1" ]] || return 1
  [[ "$(head -c 4 "$1" | od -An -tx1 | tr -d ' \n')" == "00010000" ]] || return 1
  grep -q 'glyf' "$1" && grep -q 'name' "$1"
}

if is_truetype "$font"; then exit 0; fi

command -v npm >/dev/null || give_up "npm is not installed"
command -v woff2_decompress >/dev/null || give_up "woff2_decompress (package woff2) is not installed"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

log "fetching $package"
if ! (cd "$scratch" && npm_config_update_notifier=false npm pack --silent \
        --pack-destination "$scratch" "$package" >/dev/null); then
  give_up "npm could not fetch $package"
fi
tarball=$(ls "$scratch"/*.tgz 2>/dev/null | head -n 1)
[[ -n "$tarball" ]] || give_up "npm left no package"
tar -xzf "$tarball" -C "$scratch" "$woff2_in_package" package/LICENSE ||
  give_up "$package has no $woff2_in_package"

woff2="$scratch/$woff2_in_package"
actual=$(sha256sum "$woff2" | cut -d ' ' -f 1)
[[ "$actual" == "$woff2_sha256" ]] ||
  give_up "$woff2_in_package has SHA-256 $actual, expected $woff2_sha256"

woff2_decompress "$woff2" >/dev/null || give_up "woff2_decompress failed"
ttf="${woff2%.woff2}.ttf"
is_truetype "$ttf" || give_up "the decompressed font is not a TrueType file"

mkdir -p "$dest" || give_up "cannot create $dest"
cp "$scratch/package/LICENSE" "$dest/Ubuntu-Font-Licence-1.0.txt"
cp "$ttf" "$font.part" && mv "$font.part" "$font" || give_up "cannot write $font"
log "installed $font"
