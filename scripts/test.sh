#!/usr/bin/env bash
# The whole test run, from a clean clone on Debian bookworm: installs what it
# needs, then builds and tests every configuration the plugin ships in, and
# ends with a table of each step's minutes and CPU seconds, so that a step
# grown slow shows.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every suite's tests are separate processes, most of them on one core
# (valgrind, Wine, the fuzzers), so ctest runs as many side by side as the
# machine has cores, unless the caller says otherwise.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# --- Minutes and CPU seconds per step -------------------------------------
step_names=()
step_seconds=()
step_cpu=()
current_step=""
current_start=0
current_cpu=0
times_file=$(mktemp)

# Sets cpu to the CPU time (user + system) of every process this shell has
# waited for, in hundredths of a second. Called as it is, never in $(...): a
# subshell's `times` would count only the subshell's own children.
cpu=0
children_cpu() {
  times >"$times_file"
  local user system
  { read -r _ _; read -r user system; } <"$times_file"
  cpu=$(($(hundredths "$user") + $(hundredths "$system")))
}
# "1m2.345s" -> 6234
hundredths() {
  local m=${1%%m*} s=${1#*m}
  s=${s%s}
  echo $((10#$m * 6000 + 10#${s%.*} * 100 + 10#$(printf '%.2s' "${s#*.}")))
}

# step NAME COMMAND...: runs one step of the table.
step() {
  current_step=$1
  current_start=$SECONDS
  children_cpu
  current_cpu=$cpu
  shift
  "$@"
  step_names+=("$current_step")
  step_seconds+=($((SECONDS - current_start)))
  children_cpu
  step_cpu+=($((cpu - current_cpu)))
  current_step=""
}

minutes() { printf '%d.%d' $(($1 / 60)) $(($1 % 60 * 10 / 60)); }

# Printed however the run ends; a step that failed is marked so.
print_step_table() {
  local status=$? total=0 total_cpu=0 i
  if [[ -n "$current_step" ]]; then
    step_names+=("$current_step (failed)")
    step_seconds+=($((SECONDS - current_start)))
    children_cpu
    step_cpu+=($((cpu - current_cpu)))
  fi
  rm -f "$times_file"
  echo
  printf '| %-22s | %7s | %11s |\n' "Step" "Minutes" "CPU seconds"
  printf '|%s|%s|%s|\n' "------------------------" "---------" "-------------"
  for i in "${!step_names[@]}"; do
    printf '| %-22s | %7s | %11d |\n' "${step_names[$i]}" "$(minutes "${step_seconds[$i]}")" \
      $((step_cpu[i] / 100))
    total=$((total + step_seconds[i]))
    total_cpu=$((total_cpu + step_cpu[i]))
  done
  printf '| %-22s | %7s | %11d |\n' "total" "$(minutes "$total")" $((total_cpu / 100))
  return "$status"
}
trap print_step_table EXIT

# --- The steps ------------------------------------------------------------
step install scripts/install-deps.sh --tests

# Dear ImGui 1.75, the host's generation, from the official release: beside
# the repository when this machine has it there, else fetched and checked
# into .cache/imgui-1.75 (scripts/fetch-imgui-175.sh), which the page must
# have and the ci build then takes too, so the two are compared on one tree.
# The windows build takes the tree beside the repository, else Debian's 1.86.
imgui175=../shared/third_party/imgui-1.75
if [[ -f "$imgui175/imgui.h" ]]; then
  (cd "$imgui175" && sha256sum --quiet --check SHA256SUMS)
else
  echo "test.sh: no Dear ImGui 1.75 tree at $imgui175: fetching the release into .cache/imgui-1.75"
  scripts/fetch-imgui-175.sh >/dev/null
fi

# The preview page (Emscripten, preset "web"), which the ci build's browser
# tests open in Chromium next to its tallowmere-sim: they must find it.
step web scripts/web.sh --build-only
export TALLOWMERE_REQUIRE_PAGE=1

# Linux: the module, the simulated host and its tests, warnings as errors, on
# Dear ImGui 1.75 when it is there; the page's browser tests among them.
step ci cmake --workflow --preset ci

# valgrind memcheck over the shipped scenarios and the suite, on the binaries
# the ci build has just made.
step memcheck ctest --preset memcheck

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, always
# on Debian's Dear ImGui 1.86.
step asan cmake --workflow --preset asan

# ThreadSanitizer: the overlay tests, messages racing the render thread, and
# every shipped scenario with the overlay drawn on a render thread.
step tsan cmake --workflow --preset tsan

# libFuzzer targets (clang): each over its corpus plus a bounded fresh run.
step fuzz cmake --workflow --preset fuzz

# Tallowmere.dll: cross-built, then loaded and driven by the Windows host under
# Wine. Dear ImGui is compiled from that 1.75 release, or else from Debian's
# source package; the configure step says which.
windows() {
  [[ -f "$imgui175/imgui.h" ]] || scripts/fetch-imgui-source.sh >/dev/null
  cmake --workflow --preset windows
}
step windows windows

# The plugin's sources compiled and linked against the host's own SDK: needs
# that SDK, which is not part of this repository (docs/windows-build.md, "The host's own SDK").
if [[ -n "${BAKKESMOD_SDK_DIR:-}" ]]; then
  step host-sdk scripts/check-host-sdk.sh "$BAKKESMOD_SDK_DIR"
else
  echo "test.sh: skipping scripts/check-host-sdk.sh: no host SDK here (set BAKKESMOD_SDK_DIR to run it)"
fi
