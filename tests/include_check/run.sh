#!/usr/bin/env bash
# Tests scripts/check-includes.sh: the plugin's sources and headers pass it
# as they are; so does sorted_names.cpp beside this file, while a copy of it
# with its `#include <algorithm>` dropped fails, naming std::sort, though g++
# on libstdc++, which every other build here uses, compiles that copy without
# a word. (Dropping the include from the plugin's own split_messages.cpp
# would not show it: that file takes only std::max from <algorithm>, which
# libc++'s <vector> declares for its own use, and MSVC's <utility> too.) A missing
# tool skips the test (exit 77): scripts/install-deps.sh --tests installs
# them all.
#
# usage: tests/include_check/run.sh FLAGS_FILE (CMake's plugin_compile_flags.txt)
set -euo pipefail
repo=$(cd -- "$(dirname -- "$0")/../.." && pwd)
check="$repo/scripts/check-includes.sh"
flags_file=${1:?usage: $0 FLAGS_FILE}
for tool in python3 clang++-16 g++; do
  command -v "$tool" >/dev/null 2>&1 || { echo "include_check: no $tool; skipped"; exit 77; }
done
[[ -f /usr/lib/llvm-16/include/c++/v1/vector ]] || { echo "include_check: no libc++ 16; skipped"; exit 77; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-include-check.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
failures=0

if "$check" "$flags_file" >"$scratch/as-is.log" 2>&1; then
  echo "include_check: ok      the plugin's files pass: $(head -n 1 "$scratch/as-is.log" | sed 's/^check-includes: //')"
else
  echo "include_check: FAILED  the plugin's files as they are:"
  cat "$scratch/as-is.log"
  failures=$((failures + 1))
fi

fixture="$(dirname -- "$0")/sorted_names.cpp"
copy="$scratch/sorted_names.cpp"
grep -v '^#include <algorithm>$' "$fixture" >"$copy"
fixture_status=0 dropped_status=0
"$check" "$flags_file" "$fixture" >"$scratch/fixture.log" 2>&1 || fixture_status=$?
"$check" "$flags_file" "$copy" >"$scratch/dropped.log" 2>&1 || dropped_status=$?
if ((fixture_status == 0 && dropped_status == 1)) && grep -qF "no member named 'sort' in namespace 'std'" "$scratch/dropped.log"; then
  echo "include_check: ok      sorted_names.cpp passes; without #include <algorithm>, it fails: no member named 'sort' in namespace 'std'"
else
  echo "include_check: FAILED  sorted_names.cpp must pass, and fail naming std::sort without #include <algorithm>:"
  cat "$scratch/fixture.log" "$scratch/dropped.log"
  failures=$((failures + 1))
fi
if g++ -std=c++17 -fsyntax-only -w "$copy" >/dev/null 2>&1; then
  echo "include_check: ok      (g++ on libstdc++ compiles that copy: only this check sees the drop)"
else
  echo "include_check: note    g++ on libstdc++ rejects that copy too, by itself"
fi

((failures == 0)) || { echo "include_check: $failures failed"; exit 1; }
