#!/usr/bin/env bash
# Installs npm's puppeteer-core, pinned, into .cache/puppeteer (npm, the
# registry's ordinary client) the first time, and never again while that
# version is there: the browser tests drive Debian's Chromium with it. No
# browser is downloaded; the tests point it at /usr/bin/chromium.
set -euo pipefail
repo=$(cd -- "$(dirname -- "$0")/.." && pwd)
# The last release that runs on Node 18 and 20.
version=24.43.1
prefix="$repo/.cache/puppeteer"
package="$prefix/node_modules/puppeteer-core"

for tool in node npm; do
  command -v "$tool" >/dev/null 2>&1 || { echo "install-browser-driver: no $tool (apt-get install npm)" >&2; exit 2; }
done
installed=$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$package/package.json" 2>/dev/null || true)
if [[ "$installed" != "$version" ]]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --silent --no-audit --no-fund --no-save --prefix "$prefix" \
    "puppeteer-core@$version" >&2
fi
echo "$package"
