#!/usr/bin/env bash
# The preview page in headless Chromium (SwiftShader's WebGL 2): its transfer
# size gzip-compressed without the CJK font, the time from navigation to its
# first drawn frame, and the main thread's time per frame at 1920x1080 with a
# reminder by NewDefault and the settings window open (median and 99th
# percentile of 600 frames, timed inside the page's per-frame callback); the
# first frame both cold (each load in a fresh browser context, as a first
# visit) and warm; then Lighthouse's desktop and mobile presets (npm's
# lighthouse, pinned, installed into .cache/lighthouse the first time).
# The cold loads also give their longest main-thread task and the time
# their long tasks blocked. Run on an otherwise idle machine; not a test.
#
#   bench/page.sh          # prints the figures; JSON in build/web/bench.json,
#                          # Lighthouse's reports in build/web/bench-lighthouse-*.json
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh --bench
scripts/web.sh --build-only >/dev/null
puppeteer=$(scripts/install-browser-driver.sh)
# Lighthouse 12.2.3 runs on Node 18.16 and later; it drives Debian's Chromium.
lighthouse_version=12.2.3
lighthouse_prefix="$root/.cache/lighthouse"
installed=$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$lighthouse_prefix/node_modules/lighthouse/package.json" 2>/dev/null || true)
if [[ "$installed" != "$lighthouse_version" ]]; then
  npm install --silent --no-audit --no-fund --no-save --prefix "$lighthouse_prefix" "lighthouse@$lighthouse_version" >&2
fi
TALLOWMERE_PUPPETEER="$puppeteer" TALLOWMERE_PAGE_DIR="$root/build/web/page" \
  TALLOWMERE_LIGHTHOUSE="$lighthouse_prefix/node_modules/lighthouse/cli/index.js" \
  node bench/page_bench.cjs "$root/build/web/bench.json"
