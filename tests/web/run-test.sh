#!/usr/bin/env bash
# Runs one browser test file (node's test runner) against the built page.
# usage: tests/web/run-test.sh FILE.test.cjs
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
export TALLOWMERE_PUPPETEER TALLOWMERE_SOURCE_DIR="$repo"
exec node --test --test-reporter=spec "$1"
