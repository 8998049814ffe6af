#!/usr/bin/env bash
# The whole test run, from a clean clone on Debian bookworm: installs what it
# needs, then builds and tests every configuration the plugin ships in.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests

# Linux: the module, the simulated host and its tests, warnings as errors.
cmake --workflow --preset ci

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --workflow --preset asan

# ThreadSanitizer: the overlay tests, messages racing the render thread, and
# every shipped scenario with the overlay drawn on a render thread.
cmake --workflow --preset tsan

# libFuzzer targets (clang): each over its corpus plus a bounded fresh run.
cmake --workflow --preset fuzz

# valgrind memcheck over the shipped scenarios and the test suite.
cmake --workflow --preset memcheck

# Tallowmere.dll: cross-built with Dear ImGui from Debian's source package,
# then loaded and driven by the Windows host under Wine.
scripts/fetch-imgui-source.sh >/dev/null
cmake --workflow --preset windows

# The plugin's sources against the host's own SDK, syntax only: needs that SDK,
# which is not part of this repository (README, "The host's own SDK").
if [[ -n "${BAKKESMOD_SDK_DIR:-}" ]]; then
  scripts/check-host-sdk.sh "$BAKKESMOD_SDK_DIR"
else
  echo "test.sh: skipping scripts/check-host-sdk.sh: no host SDK here (set BAKKESMOD_SDK_DIR to run it)"
fi
