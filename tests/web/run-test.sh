#!/usr/bin/env bash
# Runs browser test files (node's test runner) against the built page, with
# one Chromium and one file server shared between them (shared_browser.cjs).
# usage: tests/web/run-test.sh FILE.test.cjs...
# Environment: TALLOWMERE_PAGE_DIR and TALLOWMERE_SIM (from ctest); with
# TALLOWMERE_REQUIRE_PAGE=1 (scripts/test.sh) a missing page fails instead
# of skipping (status 77).
set -euo pipefail
repo=$(cd -- "$(dirname -- "$0")/../.." && pwd)
if [[ ! -f "${TALLOWMERE_PAGE_DIR:-}/index.html" ]]; then
  if [[ "${TALLOWMERE_REQUIRE_PAGE:-0}" == 1 ]]; then
    echo "run-test: no page at '${TALLOWMERE_PAGE_DIR:-}' (scripts/web.sh --build-only builds it)" >&2
    exit 1
  fi
  echo "run-test: skipped, no page at '${TALLOWMERE_PAGE_DIR:-}' (scripts/web.sh --build-only builds it)"
  exit 77
fi
[[ -x /usr/bin/chromium ]] || { echo "run-test: no /usr/bin/chromium (scripts/install-deps.sh --tests)" >&2; exit 1; }
TALLOWMERE_PUPPETEER=$("$repo/scripts/install-browser-driver.sh")
# axe-core's script, which a test puts into the page to check it.
TALLOWMERE_AXE="$(dirname -- "$TALLOWMERE_PUPPETEER")/axe-core/axe.min.js"
export TALLOWMERE_PUPPETEER TALLOWMERE_AXE TALLOWMERE_SOURCE_DIR="$repo"
exec node "$repo/tests/web/shared_browser.cjs" "$@"
