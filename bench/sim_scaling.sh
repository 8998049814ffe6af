#!/usr/bin/env bash
# How tallowmere-sim's time and peak memory grow with a scenario's simulated
# length and its number of steps. Plays generated scenarios with GNU time
# (Debian's `time` package) and prints one table row each.
#
#   bench/sim_scaling.sh [path/to/tallowmere-sim]   (default build/default/tallowmere-sim)
set -euo pipefail

sim="${1:-build/default/tallowmere-sim}"
if [[ ! -x "$sim" ]]; then
  echo "sim_scaling.sh: no tallowmere-sim at $sim (build it first, or pass its path)" >&2
  exit 2
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "sim_scaling.sh: needs GNU time (apt-get install time)" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Hours of play: a goal shown by the canvas, then an hour of frames, N times.
hours() {
  printf 'state mode online\nevent countdown\n'
  for ((i = 0; i < $1; ++i)); do printf 'event goal\nwait 3600\n'; done
}
# N goals at one instant, each showing on screen and arming a clearing timer.
goals() {
  printf 'state mode online\nevent countdown\nwait 1.5\n'
  for ((i = 0; i < $1; ++i)); do printf 'event goal\n'; done
  printf 'wait 5\n'
}

row() {
  local name="$1" scenario="$2"
  shift 2
  /usr/bin/time -f '%e %M' -o "$work/time" "$sim" "$@" "$scenario" >/dev/null
  read -r seconds kilobytes <"$work/time"
  printf '| %s | %s s | %d MB |\n' "$name" "$seconds" $((kilobytes / 1024))
}

hours 1 >"$work/one-hour.scenario"
hours 6 >"$work/six-hours.scenario"
goals 10000 >"$work/goals-10000.scenario"
goals 100000 >"$work/goals-100000.scenario"

echo '| Scenario | Time | Peak memory (max RSS) |'
echo '|---|---|---|'
row 'one hour, 60 frames a second' "$work/one-hour.scenario"
row 'six hours, 60 frames a second' "$work/six-hours.scenario"
row 'six hours, transcript with every frame call' "$work/six-hours.scenario" \
  --transcript /dev/null --frames
row 'one hour, 1000 frames a second' "$work/one-hour.scenario" --fps 1000
row '10,000 goals at one instant' "$work/goals-10000.scenario"
row '100,000 goals at one instant' "$work/goals-100000.scenario"
