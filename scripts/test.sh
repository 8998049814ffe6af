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

# The suite again on Dear ImGui 1.75, the host's generation, from the official
# release when this machine has it beside the repository.
imgui175=../shared/third_party/imgui-1.75
if [[ -f "$imgui175/imgui.h" ]]; then
  (cd "$imgui175" && sha256sum --quiet --check SHA256SUMS)
  cmake --workflow --preset imgui175
else
  echo "test.sh: skipping the imgui175 preset: no Dear ImGui 1.75 tree at $imgui175"
fi

# Tallowmere.dll: cross-built, then loaded and driven by the Windows host under
# Wine. Dear ImGui is compiled from that 1.75 release, or else from Debian's
# source package; the configure step says which.
[[ -f "$imgui175/imgui.h" ]] || scripts/fetch-imgui-source.sh >/dev/null
cmake --workflow --preset windows

# The plugin's sources compiled and linked against the host's own SDK: needs
# that SDK, which is not part of this repository (README, "The host's own SDK").
if [[ -n "${BAKKESMOD_SDK_DIR:-}" ]]; then
  scripts/check-host-sdk.sh "$BAKKESMOD_SDK_DIR"
else
  echo "test.sh: skipping scripts/check-host-sdk.sh: no host SDK here (set BAKKESMOD_SDK_DIR to run it)"
fi
