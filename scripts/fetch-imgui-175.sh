#!/usr/bin/env bash
# Puts Dear ImGui 1.75, the host's generation, where the page's build finds
# it when ../shared/third_party/imgui-1.75 is not beside the repository: the
# official release (the tag v1.75) from GitHub into .cache/imgui-1.75, only
# the files .github/imgui-1.75.SHA256SUMS lists, each checked against it.
# Safe to run again: a tree that passes the check is kept. Prints the tree.
set -euo pipefail
repo=$(cd -- "$(dirname -- "$0")/.." && pwd)
sums="$repo/.github/imgui-1.75.SHA256SUMS"
tree="$repo/.cache/imgui-1.75"

check() { (cd "$tree" && sha256sum --quiet --check "$sums") >/dev/null 2>&1; }
if [[ -d "$tree" ]] && check; then
  echo "$tree"
  exit 0
fi
command -v curl >/dev/null || { echo "fetch-imgui-175: no curl (apt-get install curl)" >&2; exit 1; }
download=$(mktemp -d)
trap 'rm -rf "$download"' EXIT
curl -fsSL https://github.com/ocornut/imgui/archive/refs/tags/v1.75.tar.gz -o "$download/imgui.tar.gz"
tar -xzf "$download/imgui.tar.gz" -C "$download"
rm -rf "$tree"
mkdir -p "$tree"
sed 's/^[0-9a-f]\{64\}  //' "$sums" | (cd "$download/imgui-1.75" && xargs cp --parents -t "$tree")
if ! check; then
  echo "fetch-imgui-175: the release's files do not match $sums" >&2
  rm -rf "$tree"
  exit 1
fi
echo "fetch-imgui-175: Dear ImGui 1.75 in $tree" >&2
echo "$tree"
