#!/usr/bin/env bash
# A long fuzzing campaign on one target, for a maintainer; the test command
# only runs a short smoke run of each (fuzz/README.md).
#
#   scripts/fuzz.sh TARGET SECONDS [JOBS]
#
# TARGET is any target in fuzz/ (the NAME of each NAME_fuzzer.cpp there);
# JOBS processes fuzz side by side (default 1). Builds the fuzz preset, then fuzzes from the committed corpus
# and from what earlier campaigns found, which is kept in
# build/fuzz/campaigns/TARGET/corpus; failing inputs go to
# build/fuzz/campaigns/TARGET/findings. The committed corpus never changes by
# itself: to fold a campaign's finds into it, merge them (fuzz/README.md).
# Runs at low priority. Ends with one line for fuzz/README.md's table:
# inputs (each process counted once), seconds, the rate in all and per worker,
# the highest coverage and findings (scripts/fuzz-summary.sh). Only
# libFuzzer's failure files (crash-, leak-, timeout-, oom-) are findings;
# slow units, inputs that merely ran longer than -report_slow_units, get a
# line of their own and never fail the campaign. Exit 1 when something was
# found or the fuzzer failed.
set -euo pipefail
# --help prints the comment above.
if [[ "${1:-}" == --help ]]; then
  sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
  exit 0
fi
cd "$(dirname "$0")/.."

targets=()
for source in fuzz/*_fuzzer.cpp; do
  name=${source#fuzz/}
  targets+=("${name%_fuzzer.cpp}")
done
usage() {
  local IFS='|'
  echo "usage: scripts/fuzz.sh ${targets[*]} SECONDS [JOBS] (--help says more)" >&2
  exit 2
}
[[ $# -ge 2 && $# -le 3 ]] || usage
target=$1
seconds=$2
jobs=${3:-1}
[[ " ${targets[*]} " == *" $target "* ]] || usage
[[ "$seconds" =~ ^[1-9][0-9]*$ && "$jobs" =~ ^[1-9][0-9]*$ ]] || usage

[[ -f build/fuzz/CMakeCache.txt ]] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${target}_fuzzer" >/dev/null

root=$PWD
campaign="$root/build/fuzz/campaigns/$target"
mkdir -p "$campaign/corpus" "$campaign/findings" "$campaign/logs"
log="$campaign/logs/$(date -u +%Y%m%dT%H%M%SZ).log"
options=(-max_total_time="$seconds" -max_len=4096 -timeout=60 -rss_limit_mb=4096
         -artifact_prefix="$campaign/findings/" -print_final_stats=1)
[[ -f "fuzz/$target.dict" ]] && options+=(-dict="$root/fuzz/$target.dict")
if [[ "$jobs" -gt 1 ]]; then
  options+=(-jobs="$jobs" -workers="$jobs")
fi
# With -jobs each worker writes its log (fuzz-N.log) where it runs, and the
# parent copies it into its own output when the worker ends: the campaign log
# holds every worker once. They run in a directory of this campaign's own, so
# that two campaigns at once never share or remove each other's logs.
workers=$(mktemp -d "$campaign/workers.XXXXXX")

before=$(find "$campaign/findings" -type f | sort)
started=$(date +%s)
echo "fuzz.sh: $target for $seconds s, $jobs job(s); log in $log"
status=0
(cd "$workers" &&
  ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    nice "$root/build/fuzz/fuzz/${target}_fuzzer" "${options[@]}" "$campaign/corpus" \
    "$root/fuzz/corpus/$target") >"$log" 2>&1 || status=$?
rm -rf -- "$workers"
took=$(($(date +%s) - started))
# What this campaign wrote: the files that were not there before it.
mapfile -t written < <(comm -13 <(printf '%s\n' "$before") <(find "$campaign/findings" -type f | sort))
summary_status=0
summary=$(scripts/fuzz-summary.sh "$log" "$took" "${written[@]}") || summary_status=$?
mapfile -t lines <<<"$summary"
found=${lines[1]:-0}
found=${found%% *}
echo "fuzz.sh: $target: ${lines[0]}," \
     "corpus $(find "$campaign/corpus" -type f | wc -l) files, $found new finding(s), exit $status"
[[ ${#lines[@]} -gt 2 ]] && echo "fuzz.sh: $target: ${lines[2]}"
if [[ "$summary_status" -ne 0 || "$status" -ne 0 ]]; then
  echo "fuzz.sh: see $log and $campaign/findings" >&2
  exit 1
fi
