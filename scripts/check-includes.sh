#!/usr/bin/env bash
# Fails when a plugin source or header uses a standard name without including
# its header. libstdc++, which every other build here uses, brings in much
# through its own headers (<string> gives std::max, for one); MSVC's library
# brings in less, so a file that compiles here by that luck may fail in the
# plugin site's build. Debian's libc++ 16, built with
# _LIBCPP_REMOVE_TRANSITIVE_INCLUDES, leaves out the includes the standard
# does not require, so each file is compiled against it by clang-16:
#   * every source of Tallowmere.vcxproj (scripts/msvc_project.py);
#   * every header it lists, alone, so each includes what it uses itself;
# but the host SDK's mapping (hostsdk/), which only the host's SDK compiles
# (scripts/check-host-sdk.sh). They are compiled against the stand-in SDK, with
# the include folders and defines CMake compiles the plugin with.
#
# What it cannot prove: that MSVC's library declares what libc++ does, where
# libc++ still includes one header from another (the standard requires some,
# and libc++ 16 keeps a few more), or what MSVC's headers include that
# libc++'s do not. Only an MSVC build (the workflow, the site) proves that.
#
# usage: scripts/check-includes.sh FLAGS_FILE [FILE...] [-- EXTRA_FLAG...]
#   FLAGS_FILE: the plugin's include folders and defines, one flag a line, as
#   CMake writes them (<build>/tests/plugin_compile_flags.txt).
#   FILE...: the files to check instead of the project's.
#   EXTRA_FLAG...: passed to every compile after the others.
set -euo pipefail
repo=$(cd -- "$(dirname -- "$0")/.." && pwd)
usage() { echo "usage: $0 FLAGS_FILE [FILE...] [-- EXTRA_FLAG...]" >&2; exit 2; }
(($# >= 1)) || usage
flags_file=$1
shift
[[ -f "$flags_file" ]] || { echo "check-includes: no $flags_file" >&2; exit 2; }
files=()
while (($#)) && [[ "$1" != -- ]]; do files+=("$1"); shift; done
extra=()
if (($#)); then shift; extra=("$@"); fi

compiler=clang++-16
libcxx=/usr/lib/llvm-16/include/c++/v1
if ! command -v "$compiler" >/dev/null 2>&1 || [[ ! -f "$libcxx/vector" ]]; then
  echo "check-includes: no $compiler or libc++ 16 (apt-get install clang-16 libc++-16-dev libc++abi-16-dev)" >&2
  exit 2
fi

if ((${#files[@]} == 0)); then
  for field in sources headers; do
    mapfile -t -O "${#files[@]}" files < <(python3 "$repo/scripts/msvc_project.py" "$repo/Tallowmere.vcxproj" "$field")
  done
  mapfile -t files < <(printf '%s\n' "${files[@]}" | grep -v "^$repo/hostsdk/")
fi
mapfile -t project_flags <"$flags_file"

flags=(
  -std=c++17 -stdlib=libc++ -D_LIBCPP_REMOVE_TRANSITIVE_INCLUDES -fsyntax-only -w
  "${project_flags[@]}" "${extra[@]}"
)
echo "check-includes: $compiler on libc++ 16 without transitive includes, ${#files[@]} files"
failed=0
for file in "${files[@]}"; do
  language=()
  [[ "$file" == *.h ]] && language=(-x c++)
  if "$compiler" "${flags[@]}" "${language[@]}" "$file"; then
    echo "check-includes: ok      ${file#"$repo"/}"
  else
    echo "check-includes: FAILED  ${file#"$repo"/}: include what it uses"
    failed=$((failed + 1))
  fi
done
((failed == 0)) || { echo "check-includes: $failed of ${#files[@]} files do not include what they use"; exit 1; }
