#!/usr/bin/env bash
# Installs npm's puppeteer-core and axe-core, pinned, into .cache/puppeteer
# (npm, the registry's ordinary client) the first time, and never again
# while those versions are there: the browser tests drive Debian's Chromium
# with the one and check the page's accessibility with the other. No browser
# is downloaded; the tests point puppeteer at /usr/bin/chromium. Prints
# puppeteer-core's folder; axe-core's is beside it.
set -euo pipefail
repo=$(cd -- "$(dirname -- "$0")/.." && pwd)
# The last release that runs on Node 18 and 20.
puppeteer_version=24.43.1
# The axe-core of Lighthouse 12.2.3, so the two judge the page alike.
axe_version=4.10.3
prefix="$repo/.cache/puppeteer"
package="$prefix/node_modules/puppeteer-core"

for tool in node npm; do
  command -v "$tool" >/dev/null 2>&1 || { echo "install-browser-driver: no $tool (apt-get install npm)" >&2; exit 2; }
done
version_of() { sed -n 's/^  "version": "\(.*\)",$/\1/p' "$prefix/node_modules/$1/package.json" 2>/dev/null || true; }
# Both in one install: npm drops what an install without a package.json
# does not name.
if [[ "$(version_of puppeteer-core)" != "$puppeteer_version" || "$(version_of axe-core)" != "$axe_version" ]]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --silent --no-audit --no-fund --no-save --prefix "$prefix" \
    "puppeteer-core@$puppeteer_version" "axe-core@$axe_version" >&2
fi
echo "$package"
