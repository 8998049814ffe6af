#!/usr/bin/env bash
# The figures of a fuzzing campaign from its log; scripts/fuzz.sh ends with
# them, and a maintainer can run it again on an older log.
#
#   scripts/fuzz-summary.sh LOG SECONDS [FILE...]
#
# Prints one line: the inputs run, counting each libFuzzer process once, their
# rate over SECONDS of wall time, each worker's own count and rate when there
# were several, and the coverage of the process that reached the most (its
# last status line; ties go to the higher feature count).
#
# Each process's count is its final statistics
# (stat::number_of_executed_units). With -jobs, libFuzzer's parent copies each
# worker's log into its own output under "Job N exited …" when the worker
# ends, so a worker is what follows that line, up to its final statistics.
# Anything after them in the same section is not counted again: the logs
# scripts/fuzz.sh kept before 2026-12-18 end with every worker's log once
# more. A process that ended without final statistics (killed) counts up to
# its last status line, and the line says so.
#
# FILE... are the files the campaign wrote into its findings folder. Only
# what libFuzzer writes for a failure is a finding: crash-, leak-, timeout-
# and oom- files. A slow-unit- file is an input that merely ran longer than
# -report_slow_units, which a busy machine can cause; other files are not
# libFuzzer's verdicts either. With files given, a second line says how many
# findings there are and names them, a third (only when there are any) how
# many slow units and the slowest time the log reports ("Slowest unit: N s").
# Exit 1 when there is a finding, 0 otherwise; slow units never change it.
set -euo pipefail
# --help prints the comment above.
if [[ "${1:-}" == --help ]]; then
  sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
  exit 0
fi

[[ $# -ge 2 && -f "$1" && "$2" =~ ^[0-9]+$ ]] || {
  echo "usage: scripts/fuzz-summary.sh LOG SECONDS [FILE...] (--help says more)" >&2
  exit 2
}
log=$1
seconds=$2
shift 2

awk -v seconds="$seconds" '
  function start_process() {
    n++
    counted[n] = 0; units[n] = 0; rate[n] = ""; cov[n] = -1; ft[n] = -1
  }
  BEGIN { cov[0] = -1; ft[0] = -1; start_process() }  # before any "Job N exited": one process, or the parent
  /^=+ Job [0-9]+ exited with exit code/ { start_process(); next }
  /^#[0-9]+\t.*cov: [0-9]+ ft: [0-9]+/ && !counted[n] {
    units[n] = substr($1, 2) + 0
    match($0, /cov: [0-9]+ ft: [0-9]+/)
    split(substr($0, RSTART, RLENGTH), figures, " ")
    cov[n] = figures[2] + 0; ft[n] = figures[4] + 0
  }
  /^stat::number_of_executed_units:/ && !counted[n] { units[n] = $2 + 0; counted[n] = 1 }
  /^stat::average_exec_per_sec:/ && counted[n] && rate[n] == "" { rate[n] = $2 + 0 }
  END {
    total = 0; workers = 0; best = 0; list = ""; killed = 0
    for (i = 1; i <= n; i++) {
      if (!counted[i] && cov[i] < 0) continue  # the parent, which fuzzes nothing itself
      workers++
      total += units[i]
      list = list (workers > 1 ? ", " : "") units[i]
      if (counted[i]) {
        list = list " at " rate[i] "/s"
      } else {
        list = list " to its last status line, no final statistics"
        killed++
      }
      if (cov[i] > cov[best] || (cov[i] == cov[best] && ft[i] > ft[best])) best = i
    }
    line = sprintf("%.0f inputs in %d s (%.0f/s", total, seconds, int(total / (seconds > 0 ? seconds : 1)))
    if (workers > 1 || killed) line = line "; " (workers > 1 ? workers " workers: " : "") list
    line = line ")"
    if (best) line = line ", cov: " cov[best] " ft: " ft[best]
    else line = line ", coverage unknown"
    print line
  }
' "$log"

[[ $# -gt 0 ]] || exit 0
findings=""
found=0
slow=0
for file in "$@"; do
  name=${file##*/}
  case "$name" in
    crash-* | leak-* | timeout-* | oom-*)
      found=$((found + 1))
      findings+="${findings:+, }$name"
      ;;
    slow-unit-*) slow=$((slow + 1)) ;;
  esac
done
if [[ $found -gt 0 ]]; then
  echo "$found finding(s): $findings"
else
  echo "0 findings"
fi
if [[ $slow -gt 0 ]]; then
  slowest=$(awk '/^Slowest unit: [0-9]+ s/ { if ($3 + 0 > max) max = $3 + 0 } END { print max + 0 }' "$log")
  echo "$slow slow unit(s), the slowest $slowest s: not a finding (fuzz/README.md, Slow units)"
fi
[[ $found -eq 0 ]]
