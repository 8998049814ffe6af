#!/usr/bin/env bash
# Compiles every source of the plugin (plugin/, messages/, render/), syntax
# only, against the host's own SDK and its Dear ImGui, with the mingw-w64
# compiler: proof, without Windows or MSVC, that the sources players get
# built from agree with the SDK they are built against.
#
# usage: scripts/check-host-sdk.sh SDK_DIR
#   SDK_DIR holds include/ (and lib/pluginsdk.lib) as the host installs it in
#   %APPDATA%\bakkesmod\bakkesmod\bakkesmodsdk, or a checkout of the SDK's
#   repository. Dear ImGui comes from SDK_DIR/imgui_bm.zip, or from
#   IMGUI_SOURCE_DIR when that is set.
#
# The SDK is written for MSVC on Windows: some includes differ from the files'
# names in letter case or use backslashes, <Windows.h> among them, and a few
# constructs are MSVC's own. All of that is bridged in a scratch folder of
# this script's own (links with the spellings the includes use, and defines);
# the SDK itself is only read.
set -euo pipefail

usage() { echo "usage: $0 SDK_DIR" >&2; exit 2; }
[[ $# -eq 1 ]] || usage
sdk_dir=$(cd -- "$1" 2>/dev/null && pwd) || { echo "check-host-sdk: no folder $1" >&2; exit 2; }
repo=$(cd -- "$(dirname -- "$0")/.." && pwd)

if [[ ! -f "$sdk_dir/include/bakkesmod/plugin/bakkesmodplugin.h" ]]; then
  echo "check-host-sdk: $sdk_dir has no include/bakkesmod/plugin/bakkesmodplugin.h" >&2
  exit 2
fi

compiler=""
for candidate in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
  if command -v "$candidate" >/dev/null 2>&1; then compiler=$candidate; break; fi
done
if [[ -z "$compiler" ]]; then
  echo "check-host-sdk: no x86_64-w64-mingw32-g++ (apt-get install g++-mingw-w64-x86-64)" >&2
  exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-host-sdk.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT

# --- Dear ImGui ---------------------------------------------------------
if [[ -n "${IMGUI_SOURCE_DIR:-}" ]]; then
  imgui_dir=$(cd -- "$IMGUI_SOURCE_DIR" && pwd)
elif [[ -f "$sdk_dir/imgui_bm.zip" ]]; then
  mkdir -p "$scratch/imgui_bm"
  (cd "$scratch/imgui_bm" && cmake -E tar xf "$sdk_dir/imgui_bm.zip")
  imgui_dir=$(dirname -- "$(find "$scratch/imgui_bm" -name imgui.h -print -quit)")
else
  echo "check-host-sdk: no $sdk_dir/imgui_bm.zip; set IMGUI_SOURCE_DIR to the host's Dear ImGui" >&2
  exit 2
fi
[[ -f "$imgui_dir/imgui.h" ]] || { echo "check-host-sdk: no imgui.h in $imgui_dir" >&2; exit 2; }
imgui_version=$(sed -n 's/^#define IMGUI_VERSION[[:space:]]*"\(.*\)".*/\1/p' "$imgui_dir/imgui.h")
if grep -q 'ImGuiCol_RangeSliderBar' "$imgui_dir/imgui.h"; then
  imgui_kind="the host's own build (has ImGuiCol_RangeSliderBar)"
else
  imgui_kind="NOT the host's build (no ImGuiCol_RangeSliderBar)"
fi

# --- The SDK's headers, as links, in a tree of our own ------------------
# Every folder is ours and every file a link to the SDK's, so an include that
# names a file by another spelling gets a link of that spelling beside it,
# and relative includes still resolve inside our tree.
mirror="$scratch/include"
cp -R --symbolic-link -- "$sdk_dir/include" "$mirror"

# Links `base/spelled` to the file or folder that `spelled` names when its
# components are matched without regard to letter case. Returns 1 when no
# such file exists.
links_made=0
link_folded() {
  local base=$1 spelled=$2 component match
  local -a components
  IFS=/ read -r -a components <<<"$spelled"
  for component in "${components[@]}"; do
    [[ -z "$component" || "$component" == . ]] && continue
    if [[ "$component" != .. && ! -e "$base/$component" ]]; then
      [[ -d "$base" ]] || return 1
      match=$(ls -a -- "$base" | grep -ixF -- "$component" | head -n 1) || true
      [[ -n "$match" ]] || return 1
      ln -s -- "$match" "$base/$component"
      links_made=$((links_made + 1))
    fi
    base="$base/$component"
  done
  [[ -e "$base" ]]
}

# The system headers the SDK names with another case (<Windows.h>).
sysfold="$scratch/system"
mkdir -p "$sysfold"
mapfile -t system_dirs < <("$compiler" -xc++ -E -v - </dev/null 2>&1 |
  sed -n '/^#include <\.\.\.> search starts here:/,/^End of search list\./p' | sed -n 's/^ //p')

unresolved=()
while IFS= read -r -d '' header; do
  from=$(dirname -- "$header")
  while IFS= read -r line; do
    spelled=${line#*[\"<]}
    spelled=${spelled%%[\">]*}
    if [[ "$line" == *'"'* ]]; then
      # Quoted: beside the including file, then the include root, then (as
      # MSVC searches the folders of the files that include this one) the
      # folders above it.
      slashed=${spelled//\\//}
      found=""
      if [[ -e "$from/$spelled" ]]; then
        continue
      elif link_folded "$from" "$slashed"; then
        found=$from
      elif [[ -e "$mirror/$spelled" ]]; then
        continue
      else
        base=$mirror
        above=$from
        while true; do
          if link_folded "$base" "$slashed"; then found=$base; break; fi
          [[ "$above" == "$mirror" ]] && break
          above=${above%/*}
          base=$above
        done
      fi
      if [[ -z "$found" ]]; then
        unresolved+=("${header#"$mirror"/}: \"$spelled\"")
      elif [[ "$found" != "$mirror" && ! -e "$from/$spelled" ]]; then
        # Found above, or spelled with backslashes (which are part of the file
        # name to GCC): one link beside the including file, named as written.
        ln -s -- "$(realpath -- "$found/$slashed")" "$from/$spelled"
        links_made=$((links_made + 1))
      fi
    else
      # Angle brackets: a system header, or one of the SDK's own.
      [[ -e "$mirror/$spelled" || -e "$sysfold/$spelled" ]] && continue
      present=0
      for dir in "${system_dirs[@]}"; do
        if [[ -e "$dir/$spelled" ]]; then present=1; break; fi
      done
      ((present)) && continue
      for dir in "${system_dirs[@]}"; do
        [[ -d "$dir" ]] || continue
        match=$(cd "$dir" && find . -maxdepth 1 -iname "$spelled" -print -quit)
        if [[ -n "$match" ]]; then
          ln -s -- "$dir/${match#./}" "$sysfold/$spelled"
          links_made=$((links_made + 1))
          present=1
          break
        fi
      done
      ((present)) || unresolved+=("${header#"$mirror"/}: <$spelled>")
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' -- "$header" || true)
done < <(find "$mirror" -type l -print0)

# --- Our own generated header -------------------------------------------
version=$(sed -n 's/^project(Tallowmere VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
mkdir -p "$scratch/generated"
sed "s/@PROJECT_VERSION@/$version/" "$repo/plugin/version.h.in" >"$scratch/generated/version.h"

# --- Compile ------------------------------------------------------------
# MSVC's own: __pragma(...) and _NODISCARD (its standard library's macro);
# `#pragma warning` lines are only unknown pragmas to GCC; an explicit
# instantiation the SDK makes twice (ArrayWrapper<wchar_t>), which MSVC
# accepts, needs -fpermissive. The SDK and Dear ImGui are system headers
# here, so what GCC says of them stays quiet, while every warning in the
# plugin's own code is an error.
flags=(
  -std=c++17 -fsyntax-only -fms-extensions -fpermissive -fno-canonical-system-headers
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wno-unknown-pragmas -Werror
  "-D__pragma(x)=" "-D_NODISCARD=[[nodiscard]]"
  -I "$repo/hostsdk" -I "$repo" -I "$repo/plugin" -I "$scratch/generated"
  -isystem "$mirror" -isystem "$imgui_dir" -isystem "$sysfold"
)

echo "check-host-sdk: host SDK        $sdk_dir"
if git -C "$sdk_dir" rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-host-sdk:   commit        $(git -C "$sdk_dir" log -1 --format='%H (%cs) %s')"
fi
echo "check-host-sdk: Dear ImGui      $imgui_version from $imgui_dir, $imgui_kind"
echo "check-host-sdk: compiler        $compiler ($("$compiler" -dumpfullversion)), syntax only"
echo "check-host-sdk: include links   $links_made made in $scratch for other spellings"
for miss in "${unresolved[@]}"; do
  echo "check-host-sdk:   unresolved    $miss (only an error if a plugin source reaches it)"
done

failed=0
checked=0
while IFS= read -r source; do
  checked=$((checked + 1))
  if "$compiler" "${flags[@]}" "$repo/$source"; then
    echo "check-host-sdk: ok              $source"
  else
    echo "check-host-sdk: FAILED          $source"
    failed=$((failed + 1))
  fi
done < <(cd "$repo" && find plugin messages render -name '*.cpp' | sort)

if ((failed)); then
  echo "check-host-sdk: $failed of $checked plugin sources do not compile against the host's SDK"
  exit 1
fi
echo "check-host-sdk: all $checked plugin sources compile against the host's SDK"
