#!/usr/bin/env bash
# Checks, offline, that every relative link and image in the Markdown files
# named (by default every one git tracks) names a file that exists, and every
# #anchor a heading that exists, by GitHub's rules for heading anchors
# (github-slugger). Links to other sites are not followed. Exit 1 with each
# broken link listed, 2 when the checker cannot run.
#
# The checker is npm's remark-cli with remark-validate-links, pinned and
# installed into .cache/markdown-links the first time (npm, the registry's
# ordinary client), never again while those versions are there;
# `--install` installs it and checks nothing.
set -euo pipefail
repo=$(cd -- "$(dirname -- "$0")/.." && pwd)
cli_version=12.0.1
plugin_version=13.1.0
prefix="$repo/.cache/markdown-links"
modules="$prefix/node_modules"

for tool in node npm; do
  command -v "$tool" >/dev/null 2>&1 || { echo "check-links: no $tool (apt-get install npm)" >&2; exit 2; }
done
installed() { sed -n 's/^  "version": "\(.*\)",$/\1/p' "$modules/$1/package.json" 2>/dev/null || true; }
if [[ "$(installed remark-cli)" != "$cli_version" || "$(installed remark-validate-links)" != "$plugin_version" ]]; then
  npm install --silent --no-audit --no-fund --no-save --prefix "$prefix" \
    "remark-cli@$cli_version" "remark-validate-links@$plugin_version" >&2 ||
    { echo "check-links: npm could not install the checker" >&2; exit 2; }
fi

[[ "${1:-}" == "--install" ]] && exit 0
files=("$@")
if ((${#files[@]} == 0)); then
  cd "$repo"
  mapfile -t files < <(git ls-files '*.md')
fi
# repository:false keeps the check to the files here: with it on, the plugin
# asks git for the remote and rewrites links to its web address.
# --frail makes any warning (a broken link is one) fail the run.
exec node "$modules/remark-cli/cli.js" --quiet --frail --no-stdout --no-color --no-config --no-ignore \
  --use "$modules/remark-validate-links/index.js=repository:false" -- "${files[@]}"
