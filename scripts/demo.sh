#!/usr/bin/env bash
# Builds the plugin and the simulated host, then plays a full online match
# and prints what the player sees and when; screenshots land in out/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target tallowmere-sim
build/default/tallowmere-sim --out out "${@:-scenarios/online_match.scenario}"
