#!/usr/bin/env bash
# The preview page in headless Chromium (SwiftShader's WebGL 2): its transfer
# size gzip-compressed without the CJK font, the time from navigation to its
# first drawn frame, and the main thread's time per frame at 1920x1080 with a
# reminder by NewDefault and the settings window open (median and 99th
# percentile of 600 frames, timed inside the page's per-frame callback).
# Run on an otherwise idle machine; not a test.
#
#   bench/page.sh          # prints the figures; JSON in build/web/bench.json
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh --bench
scripts/web.sh --build-only >/dev/null
puppeteer=$(scripts/install-browser-driver.sh)
TALLOWMERE_PUPPETEER="$puppeteer" TALLOWMERE_PAGE_DIR="$root/build/web/page" \
  node bench/page_bench.cjs "$root/build/web/bench.json"
