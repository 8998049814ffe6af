#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those missing, so a
# second run costs nothing. `--tests` adds what the full test run needs
# (sanitizers, fuzzing, valgrind, strace, the Windows cross build and Wine,
# Emscripten for the preview page and Chromium for its browser tests, and
# LLVM's MSVC-ABI compiler and linker for scripts/check-host-sdk.sh, clang-16
# and libc++ 16 for scripts/check-includes.sh, and the Markdown link checker);
# `--bench` what the benchmarks need (the page's among them); `--web` what
# scripts/web.sh needs to build the preview page. Then fetches the game's overlay font
# for the simulated host (scripts/fetch-overlay-font.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  libimgui-dev libstb-dev libpng-dev libjpeg62-turbo-dev fonts-dejavu-core fonts-wqy-microhei libosmesa6-dev
  libgtest-dev libgmock-dev
  woff2
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(
    clang libclang-rt-14-dev valgrind
    python3-yaml  # the release rehearsal reads the workflow with it
    clang-14 lld-14 llvm-14 clang-16 libc++-16-dev libc++abi-16-dev
    g++-mingw-w64-x86-64 wine64 dpkg-dev zip unzip python3 strace
    emscripten chromium
  )
elif [[ "${1:-}" == "--bench" ]]; then
  packages+=(libbenchmark-dev valgrind python3 emscripten chromium)
elif [[ "${1:-}" == "--web" ]]; then
  packages+=(emscripten python3)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

# npm fetches the overlay font; any npm will do, Debian's when there is none.
command -v npm >/dev/null || missing+=(npm)

# One line says what is installed; apt's own output is kept aside and shown
# only when apt fails, with the step that failed.
if ((${#missing[@]} > 0)); then
  echo "install-deps: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  apt_log=$(mktemp)
  trap 'rm -f "$apt_log"' EXIT
  for apt_step in update install; do
    apt_arguments=(update)
    [[ $apt_step == install ]] && apt_arguments=(install -y "${missing[@]}")
    if ! "${sudo_cmd[@]}" apt-get -q "${apt_arguments[@]}" >"$apt_log" 2>&1; then
      cat "$apt_log" >&2
      echo "install-deps: apt-get $apt_step failed (its output is above)" >&2
      exit 1
    fi
  done
fi

scripts/fetch-overlay-font.sh
# puppeteer-core, which drives Chromium in the page's browser tests.
if [[ "${1:-}" == "--tests" || "${1:-}" == "--bench" ]]; then
  scripts/install-browser-driver.sh >/dev/null
fi
# The Markdown link checker (npm's remark-validate-links).
if [[ "${1:-}" == "--tests" ]]; then
  scripts/check-links.sh --install
fi
