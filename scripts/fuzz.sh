#!/usr/bin/env bash
# A long fuzzing campaign on one target, for a maintainer; the test command
# only runs a short smoke run of each (fuzz/README.md).
#
#   scripts/fuzz.sh TARGET SECONDS [JOBS]
#
# TARGET is host_actions or split_messages; JOBS processes fuzz side by side
# (default 1). Builds the fuzz preset, then fuzzes from the committed corpus
# and from what earlier campaigns found, which is kept in
# build/fuzz/campaigns/TARGET/corpus; failing inputs go to
# build/fuzz/campaigns/TARGET/findings. The committed corpus never changes by
# itself: to fold a campaign's finds into it, merge them (fuzz/README.md).
# Runs at low priority. Ends with one line for fuzz/README.md's table:
# inputs, seconds, coverage and findings. Exit 1 when something was found.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh host_actions|split_messages SECONDS [JOBS]" >&2
  exit 2
}
[[ $# -ge 2 && $# -le 3 ]] || usage
target=$1
seconds=$2
jobs=${3:-1}
[[ "$target" == host_actions || "$target" == split_messages ]] || usage
[[ "$seconds" =~ ^[1-9][0-9]*$ && "$jobs" =~ ^[1-9][0-9]*$ ]] || usage

[[ -f build/fuzz/CMakeCache.txt ]] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${target}_fuzzer" >/dev/null

campaign="build/fuzz/campaigns/$target"
mkdir -p "$campaign/corpus" "$campaign/findings" "$campaign/logs"
log="$campaign/logs/$(date -u +%Y%m%dT%H%M%SZ).log"
options=(-max_total_time="$seconds" -max_len=4096 -timeout=60 -rss_limit_mb=4096
         -artifact_prefix="$campaign/findings/" -print_final_stats=1)
[[ -f "fuzz/$target.dict" ]] && options+=(-dict="fuzz/$target.dict")
if [[ "$jobs" -gt 1 ]]; then
  options+=(-jobs="$jobs" -workers="$jobs")
fi

before=$(find "$campaign/findings" -type f | wc -l)
started=$(date +%s)
echo "fuzz.sh: $target for $seconds s, $jobs job(s); log in $log"
status=0
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  nice "build/fuzz/fuzz/${target}_fuzzer" "${options[@]}" "$campaign/corpus" \
  "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
# With -jobs the workers write their own logs (fuzz-N.log) where they run.
if [[ "$jobs" -gt 1 ]]; then
  cat fuzz-*.log >>"$log" 2>/dev/null || true
  rm -f fuzz-*.log
fi
took=$(($(date +%s) - started))
found=$(($(find "$campaign/findings" -type f | wc -l) - before))

# libFuzzer's last status line and its final statistics, per process.
inputs=$(awk '/stat::number_of_executed_units/ {sum += $2} END {print sum + 0}' "$log")
coverage=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -1 |
           sed -E 's/.*(cov: [0-9]+ ft: [0-9]+).*/\1/')
echo "fuzz.sh: $target: $inputs inputs in $took s ($((inputs / (took > 0 ? took : 1)))/s)," \
     "${coverage:-coverage unknown}, corpus $(find "$campaign/corpus" -type f | wc -l) files," \
     "$found new finding(s), exit $status"
if [[ "$found" -gt 0 || "$status" -ne 0 ]]; then
  echo "fuzz.sh: see $log and $campaign/findings" >&2
  exit 1
fi
