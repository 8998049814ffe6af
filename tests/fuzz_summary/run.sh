#!/usr/bin/env bash
# scripts/fuzz-summary.sh, the figures scripts/fuzz.sh ends a campaign with,
# on a two-job run of host_actions_fuzzer for 20 s (-jobs=2 -workers=2),
# recorded and shortened to a few status lines per worker: two-jobs.log is the
# parent's output, which copies each worker's log under "Job N exited";
# fuzz-0.log and fuzz-1.log are the workers' own logs. Worker 1 ran 194
# inputs and ended first with the higher coverage, worker 0 ran 187.
set -euo pipefail
here=$(cd -- "$(dirname -- "$0")" && pwd)
repo=$(cd -- "$here/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-fuzz-summary.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT

# The campaign log as fuzz.sh kept it until now: the workers' logs appended
# once more after the parent's output.
cat "$here/two-jobs.log" "$here/fuzz-0.log" "$here/fuzz-1.log" >"$scratch/appended-twice.log"
# Worker 0 killed after its 31st input: no final statistics.
awk '/^=+ Job 0 exited/ { worker0 = 1 } worker0 && /^#178\t/ { exit } { print }' \
  "$here/two-jobs.log" >"$scratch/killed.log"

# name | log | seconds | expected line
cases=(
  "two jobs, each worker once" "$here/two-jobs.log" 22
  "381 inputs in 22 s (17/s; 2 workers: 194 at 9/s, 187 at 8/s), cov: 4274 ft: 14019"
  "two jobs, the workers' logs appended again" "$scratch/appended-twice.log" 22
  "381 inputs in 22 s (17/s; 2 workers: 194 at 9/s, 187 at 8/s), cov: 4274 ft: 14019"
  "one job" "$here/fuzz-0.log" 22
  "187 inputs in 22 s (8/s), cov: 4248 ft: 14183"
  "a worker without final statistics" "$scratch/killed.log" 22
  "225 inputs in 22 s (10/s; 2 workers: 194 at 9/s, 31 to its last status line, no final statistics), cov: 4274 ft: 14019"
)
failures=0
report() {  # name, whether it passed, expected, got
  if [[ "$2" == yes ]]; then
    echo "fuzz_summary: ok      $1: ${4//$'\n'/ | }"
  else
    echo "fuzz_summary: FAILED  $1"
    echo "  expected: ${3//$'\n'/ | }"
    echo "  got:      ${4//$'\n'/ | }"
    failures=$((failures + 1))
  fi
}
for ((i = 0; i < ${#cases[@]}; i += 4)); do
  status=0
  output=$("$repo/scripts/fuzz-summary.sh" "${cases[i + 1]}" "${cases[i + 2]}" 2>&1) || status=$?
  passed=no
  ((status == 0)) && [[ "$output" == "${cases[i + 3]}" ]] && passed=yes
  report "${cases[i]}" "$passed" "${cases[i + 3]}" "$output (exit $status)"
done

# What a campaign wrote into its findings folder. slow-unit.log is a run of
# host_actions_fuzzer with -report_slow_units=1, shortened, and
# slow-unit-findings/ what it wrote: one input that ran past a second. Only
# libFuzzer's failure files are findings; a slow unit has a line of its own
# and leaves the exit status at 0.
figures="4651 inputs in 151 s (30/s), cov: 4483 ft: 19277"
slow="1 slow unit(s), the slowest 1 s: not a finding (fuzz/README.md, Slow units)"
cp -R "$here/slow-unit-findings" "$scratch/with-crash"
printf 'crash' >"$scratch/with-crash/crash-0123abcd"
printf 'oom' >"$scratch/with-crash/oom-4567ef01"
# name | folder | expected exit | expected output
folders=(
  "a slow unit alone" "$here/slow-unit-findings" 0 "$figures"$'\n'"0 findings"$'\n'"$slow"
  "a slow unit beside a crash and an out-of-memory" "$scratch/with-crash" 1
  "$figures"$'\n'"2 finding(s): crash-0123abcd, oom-4567ef01"$'\n'"$slow"
)
for ((i = 0; i < ${#folders[@]}; i += 4)); do
  status=0
  output=$("$repo/scripts/fuzz-summary.sh" "$here/slow-unit.log" 151 "${folders[i + 1]}"/* 2>&1) || status=$?
  passed=no
  ((status == folders[i + 2])) && [[ "$output" == "${folders[i + 3]}" ]] && passed=yes
  report "${folders[i]}" "$passed" "${folders[i + 3]} (exit ${folders[i + 2]})" "$output (exit $status)"
done
((failures == 0))
