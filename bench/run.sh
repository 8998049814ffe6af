#!/bin/sh
# Builds the benchmarks, runs them with every measurement beside its floor in
# the same run, counts the per-frame paths' instructions under callgrind, and
# prints the table that bench/README.md keeps.
#
#   bench/run.sh                 # everything, a minute or two
#   REPETITIONS=3 bench/run.sh   # fewer repetitions, quicker
#
# Needs Debian's libbenchmark-dev and valgrind. Results stay in
# build/bench/results (timings.json, the callgrind dumps, table.md).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
results="$build/results"
repetitions=${REPETITIONS:-5}

cd "$root"
scripts/install-deps.sh --bench
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null

rm -rf "$results"
mkdir -p "$results"

# Each benchmark times its path and its floor in turns within one loop; the
# repetitions run in random order and the table takes their medians.
"$build/bench/tallowmere_bench" \
  --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.2 \
  --benchmark_out="$results/timings.json" --benchmark_out_format=json \
  >"$results/timings.txt" 2>&1

valgrind --tool=callgrind --collect-atstart=no \
  --callgrind-out-file="$results/callgrind.out.%p" \
  "$build/bench/tallowmere_frame_instructions" >"$results/frames.txt" 2>"$results/callgrind.log"

python3 "$root/bench/report.py" "$results/timings.json" "$results/frames.txt" \
  "$results"/callgrind.out.*.* | tee "$results/table.md"
