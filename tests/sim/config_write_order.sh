#!/usr/bin/env bash
# The host's config file survives a crash at any moment: tallowmere-sim, run
# under strace, must flush the new file to the disk before it renames it over
# the old one, and flush the folder after, so the rename itself is on the
# disk. Without the first, a crash soon after the rename can leave an empty
# file where the player's settings were. strace missing or not allowed to
# trace skips the test (exit 77): scripts/install-deps.sh --tests installs it.
# Usage: config_write_order.sh TALLOWMERE_SIM
set -euo pipefail
sim=$1

command -v strace >/dev/null 2>&1 || { echo "config_write_order: no strace; skipped"; exit 77; }
strace -qq -o /dev/null true 2>/dev/null || {
  echo "config_write_order: strace may not trace here; skipped"
  exit 77
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-config-write-order.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
printf 'wait 1\n' >"$scratch/short.scenario"
# LeakSanitizer cannot run under ptrace, so a sanitizer build's leak check
# stays off here; every other test of that build still runs it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
strace -f -qq -o "$scratch/trace" \
  -e trace=open,openat,fsync,fdatasync,rename,renameat,renameat2 \
  "$sim" --out "$scratch/out" "$scratch/short.scenario" >/dev/null

# The calls that matter, in the order made: the new file opened for writing
# (its descriptor), flushed, renamed over config.cfg, then the folder opened
# (its descriptor) and flushed.
awk -v out="$scratch/out" '
  function fd() { return $NF + 0 }
  step == 0 && /open/ && index($0, out "/config.cfg.partial\"") && /O_WRONLY|O_RDWR/ {
    file = fd(); step = 1; next
  }
  step == 1 && $0 ~ ("(fsync|fdatasync)\\(" file "\\)") && / = 0$/ { step = 2; next }
  step <= 1 && /rename/ && index($0, "config.cfg.partial") {
    print "config_write_order: renamed before the new file was flushed: " $0; exit 1
  }
  step == 2 && /rename/ && index($0, "config.cfg.partial") && / = 0$/ { step = 3; next }
  step == 3 && /open/ && index($0, out "\"") && /O_DIRECTORY/ { folder = fd(); step = 4; next }
  step == 4 && $0 ~ ("fsync\\(" folder "\\)") && / = 0$/ { step = 5; exit 0 }
  END {
    if (step == 5) exit 0
    split("the new file opened for writing|flushed|renamed over config.cfg|the folder opened|the folder flushed", what, "|")
    print "config_write_order: never " what[step + 1] " (after " step " of 5 steps)"
    exit 1
  }
' "$scratch/trace" || {
  echo "config_write_order: the calls traced:"
  grep -E 'config\.cfg|fsync|fdatasync|O_DIRECTORY' "$scratch/trace" | grep -v ENOENT || true
  exit 1
}
echo "config_write_order: config.cfg.partial flushed, renamed, and its folder flushed"
