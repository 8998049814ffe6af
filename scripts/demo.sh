#!/usr/bin/env bash
# Builds the plugin and the simulated host, then plays a full online match
# and prints what the player sees and when; screenshots land in out/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target tallowmere-sim
scenario=("${@:-scenarios/online_match.scenario}")
# out/ is the demo's own folder. One an earlier version of the demo wrote
# has no record of its files, and the program replaces only files it
# recorded: the files that demo wrote there (the config file, and the
# pictures the scenario takes) are cleared first, and nothing else.
if [[ -d out && ! -e out/tallowmere-sim.record ]]; then
  rm -f -- out/config.cfg out/config.cfg.partial
  if [[ -f "${scenario[-1]}" ]]; then
    sed -n 's/^[[:space:]]*\(settings \)\{0,1\}shot[[:space:]]\{1,\}\([^/]*\.png\)[[:space:]]*$/\2/p' \
      "${scenario[-1]}" | while IFS= read -r picture; do rm -f -- "out/$picture"; done
  fi
fi
build/default/tallowmere-sim --out out "${scenario[@]}"
