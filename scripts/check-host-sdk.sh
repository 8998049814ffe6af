#!/usr/bin/env bash
# Proves, without Windows or MSVC, that the sources players get built from
# agree with the host's SDK they are built against, in five steps:
#   1. syntax: every source the Visual Studio project compiles (its .vcxproj,
#      read with scripts/msvc_project.py: the sources, include folders,
#      defines and language standard) compiles against the SDK's headers and
#      its Dear ImGui with the mingw-w64 g++, every warning in our own code an
#      error;
#   2. objects: the same sources and the SDK's Dear ImGui compiled by clang
#      for MSVC's C++ ABI, so each name the plugin imports from the SDK is
#      spelled as MSVC decorates it;
#   3. names: each SDK name those objects import is among pluginsdk.lib's
#      exports, byte for byte. A float where the SDK has a double, a dropped
#      const or a function the SDK never exported all compile, and fail only
#      in the MSVC link or at load; here they fail by name;
#   4. link: lld-link links the objects and pluginsdk.lib into a DLL; every
#      name left unresolved must be MSVC's C runtime's (the Universal CRT,
#      vcruntime140) or the C++ standard library's;
#   5. exports: the DLL exports exports, getPlugin and deleteMe, the three
#      names the host looks up, and nothing of the plugin's besides.
#
# usage: scripts/check-host-sdk.sh SDK_DIR
#   SDK_DIR holds include/ and lib/pluginsdk.lib as the host installs it in
#   %APPDATA%\bakkesmod\bakkesmod\bakkesmodsdk, or a checkout of the SDK's
#   repository. Dear ImGui comes from SDK_DIR/imgui_bm.zip, or from
#   IMGUI_SOURCE_DIR when that is set. PLUGIN_SOURCE_DIR names another tree
#   than this repository's, holding one .vcxproj and what it compiles (an
#   unpacked source zip, or the script's own test fixture). KEEP_SCRATCH=1
#   keeps the scratch folder, and names it, for reading what a step saw.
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

sources_root=$(cd -- "${PLUGIN_SOURCE_DIR:-$repo}" 2>/dev/null && pwd) ||
  { echo "check-host-sdk: no folder $PLUGIN_SOURCE_DIR" >&2; exit 2; }
mapfile -t projects < <(find "$sources_root" -maxdepth 1 -name '*.vcxproj' | sort)
if ((${#projects[@]} != 1)); then
  echo "check-host-sdk: expected one .vcxproj in $sources_root, found ${#projects[@]}" >&2
  exit 2
fi
project=${projects[0]}

for required in include/bakkesmod/plugin/bakkesmodplugin.h lib/pluginsdk.lib; do
  if [[ ! -f "$sdk_dir/$required" ]]; then
    echo "check-host-sdk: $sdk_dir has no $required" >&2
    exit 2
  fi
done

compiler=""
for candidate in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
  if command -v "$candidate" >/dev/null 2>&1; then compiler=$candidate; break; fi
done
if [[ -z "$compiler" ]]; then
  echo "check-host-sdk: no x86_64-w64-mingw32-g++ (apt-get install g++-mingw-w64-x86-64)" >&2
  exit 2
fi
# LLVM 14, as Debian bookworm packages it (clang-14, lld-14, llvm-14).
for tool in python3 clang++-14 lld-link-14 llvm-nm-14 llvm-readobj-14 llvm-undname-14; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "check-host-sdk: no $tool (apt-get install clang-14 lld-14 llvm-14)" >&2
    exit 2
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-host-sdk.XXXXXX")
[[ -n "${KEEP_SCRATCH:-}" ]] && echo "scratch $scratch"
[[ -n "${KEEP_SCRATCH:-}" ]] || trap 'rm -rf -- "$scratch"' EXIT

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
# and relative includes still resolve inside our tree. The tree is laid out
# as the plugin site lays the SDK out, bakkesmod/bakkesmodsdk, so that the
# project's $(BakkesModPath) names it.
bakkesmod_path="$scratch/bakkesmod"
mkdir -p "$bakkesmod_path/bakkesmodsdk"
mirror="$bakkesmod_path/bakkesmodsdk/include"
cp -R --symbolic-link -- "$sdk_dir/include" "$mirror"
ln -s -- "$sdk_dir/lib" "$bakkesmod_path/bakkesmodsdk/lib"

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

# --- What the project compiles, and how ----------------------------------
# Read from the project as MSBuild evaluates it for Release|x64, with the SDK
# and Dear ImGui where this script put them.
mkdir -p "$scratch/project"
# The defines are the project's own and those MSBuild and cl add for its
# configuration type, character set and runtime library (_WINDLL, _MT, _DLL
# for this DLL on /MD), which a source may test; both compiles get them.
for field in sources generated-sources headers includes external-includes defines implied-defines standard; do
  python3 "$repo/scripts/msvc_project.py" "$project" --property "BakkesModPath=$bakkesmod_path" \
    --property "HostImGuiDir=$imgui_dir/" "$field" >"$scratch/project/$field" || exit 2
done
mapfile -t sources <"$scratch/project/sources"
((${#sources[@]})) || { echo "check-host-sdk: $project compiles no sources" >&2; exit 2; }
mapfile -t imgui_sources <"$scratch/project/generated-sources"
project_flags=()
while IFS= read -r folder; do project_flags+=(-I "$folder"); done <"$scratch/project/includes"
while IFS= read -r folder; do project_flags+=(-isystem "$folder"); done <"$scratch/project/external-includes"
while IFS= read -r define; do project_flags+=("-D$define"); done \
  < <(cat "$scratch/project/defines" "$scratch/project/implied-defines")
standard=$(cat "$scratch/project/standard")
for source in "${imgui_sources[@]}"; do
  [[ "$source" == "$imgui_dir"/* ]] ||
    { echo "check-host-sdk: $project compiles $source, outside the SDK's Dear ImGui" >&2; exit 2; }
done

echo "check-host-sdk: host SDK        $sdk_dir"
if git -C "$sdk_dir" rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-host-sdk:   commit        $(git -C "$sdk_dir" log -1 --format='%H (%cs) %s')"
fi
echo "check-host-sdk: Dear ImGui      $imgui_version from $imgui_dir, $imgui_kind"
echo "check-host-sdk: project         $project (-std=$standard)"
echo "check-host-sdk:   defines       $(paste -sd ' ' "$scratch/project/defines"), and implied $(paste -sd ' ' "$scratch/project/implied-defines")"
echo "check-host-sdk: plugin sources  ${#sources[@]} under $sources_root"
echo "check-host-sdk: include links   $links_made made in $scratch for other spellings"
for miss in "${unresolved[@]}"; do
  echo "check-host-sdk:   unresolved    $miss (only an error if a plugin source reaches it)"
done

# --- 1. Syntax ----------------------------------------------------------
# Two MSVC bridges remain, and neither can loosen our own code:
#   * -fpermissive, for an explicit instantiation the SDK makes twice
#     (ArrayWrapper<wchar_t>), which MSVC accepts. It turns such errors into
#     warnings; -Werror turns them back into errors in our code, and only
#     the SDK and Dear ImGui, system headers here, stay quiet.
#   * __pragma(...) and _NODISCARD, MSVC's own macros, defined away. Both are
#     names reserved to the implementation; our sources may not use them,
#     which the grep below makes sure of.
# `#pragma warning` lines are only unknown pragmas to GCC.
mapfile -t own_code < <(cat "$scratch/project/sources" "$scratch/project/headers")
if grep -nwE -- '__pragma|_NODISCARD' "${own_code[@]}"; then
  echo "check-host-sdk: FAILED          plugin code names __pragma or _NODISCARD, which this check defines for the SDK"
  exit 1
fi
syntax_flags=(
  "-std=$standard" -fsyntax-only -fpermissive -fno-canonical-system-headers
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wno-unknown-pragmas -Werror
  "-D__pragma(x)=" "-D_NODISCARD=[[nodiscard]]"
  "${project_flags[@]}" -isystem "$sysfold"
)
echo "check-host-sdk: 1. syntax       $compiler ($("$compiler" -dumpfullversion))"
failed=0
for source in "${sources[@]}"; do
  if "$compiler" "${syntax_flags[@]}" "$source"; then
    echo "check-host-sdk: ok              ${source#"$sources_root"/}"
  else
    echo "check-host-sdk: FAILED          ${source#"$sources_root"/}"
    failed=$((failed + 1))
  fi
done
if ((failed)); then
  echo "check-host-sdk: $failed of ${#sources[@]} plugin sources do not compile against the host's SDK"
  exit 1
fi

# --- 2. Objects for MSVC's C++ ABI ---------------------------------------
# clang decorates names as MSVC does. The standard library is mingw-w64's
# libstdc++, in its old string ABI: std::string, std::function,
# std::shared_ptr, std::vector, std::map, std::optional and
# std::filesystem::path then get the spellings they have in MSVC's library
# (std::type_index alone would not: a struct there, a class in MSVC's). The
# mingw C headers parse under clang as GCC's (-fgnuc-version, __STRICT_ANSI__)
# on the UCRT, and without the weak pthread references that mingw's g++ also
# turns off (on PE they collide at link time); GCC's own intrinsics headers
# are left out for clang's. Function-local statics go unguarded: MSVC's
# guard reads a thread-local of its runtime, which lld cannot place while
# the runtime is absent, and the guard changes no name.
# Warnings are off, and what MSVC's compatibility mode lets through does not
# matter: step 1 judged our code; this step only spells names.
objects="$scratch/objects"
mkdir -p "$objects"
abi_flags=(
  --target=x86_64-pc-windows-msvc -fms-extensions -fms-compatibility "-std=$standard" -w
  -nostdinc++ -nostdlibinc -fgnuc-version=12.2 -D__STRICT_ANSI__ -D_UCRT
  -D_GLIBCXX_USE_CXX11_ABI=0 -D_GLIBCXX_GTHREAD_USE_WEAK=0 -fno-threadsafe-statics
  "-D_NODISCARD=[[nodiscard]]"
  "${project_flags[@]}" -isystem "$sysfold"
)
for dir in "${system_dirs[@]}"; do
  [[ "$dir" == */include/c++* || "$dir" == */x86_64-w64-mingw32/include ]] && abi_flags+=(-isystem "$dir")
done

echo "check-host-sdk: 2. objects      clang++-14 --target=x86_64-pc-windows-msvc, ${#sources[@]} plugin sources and ${#imgui_sources[@]} of Dear ImGui"
for source in "${sources[@]}" "${imgui_sources[@]}"; do
  object="$objects/$(basename -- "$(dirname -- "$source")")_$(basename -- "$source" .cpp).obj"
  if ! clang++-14 "${abi_flags[@]}" -c "$source" -o "$object"; then
    echo "check-host-sdk: FAILED          ${source#"$sources_root"/} (clang, MSVC's ABI)"
    exit 1
  fi
done

# --- 3. Every SDK name imported, exported by pluginsdk.lib ---------------
# What the SDK exports is a C++ class's member or a C++ function, marked
# dllimport in its headers, so each call into it leaves an undefined
# __imp_?... in our objects. The C and C++ runtimes are not the SDK's and
# are left alone. The names are compared as they are, byte for byte:
# demangled, a float and a double, or a struct and a class, can read alike.
llvm-nm-14 --defined-only --just-symbol-name "$sdk_dir/lib/pluginsdk.lib" 2>/dev/null |
  sed -n 's/^__imp_//p' | LC_ALL=C sort -u >"$scratch/exported"
llvm-nm-14 --undefined-only --just-symbol-name "$objects"/*.obj |
  sed -n 's/^__imp_\(?.*\)$/\1/p' | LC_ALL=C sort -u >"$scratch/imported"
imported=$(wc -l <"$scratch/imported")
echo "check-host-sdk: 3. names        $imported SDK names imported, among $(wc -l <"$scratch/exported") that pluginsdk.lib exports"
missing=0
while IFS= read -r name; do
  echo "check-host-sdk: NOT EXPORTED    $name"
  echo "check-host-sdk:   which reads   $(llvm-undname-14 -- "$name" | sed -n 2p)"
  missing=$((missing + 1))
done < <(LC_ALL=C comm -23 "$scratch/imported" "$scratch/exported")
if ((missing)); then
  echo "check-host-sdk: $missing of $imported SDK names the plugin imports are not exported by $sdk_dir/lib/pluginsdk.lib"
  exit 1
fi

# --- 4. The link ----------------------------------------------------------
# MSVC's C and C++ runtimes are not here, so the link leaves their names
# unresolved on purpose (/force:unresolved). Every other name must resolve:
# one left over is a function the plugin calls that nothing defines, such as
# an SDK function declared without dllimport that pluginsdk.lib lacks, which
# step 3 cannot see (it follows only __imp_ names). The runtime's names are
# those MSVC's C runtime exports, the Universal CRT's and vcruntime140's
# (mingw-w64 ships their import libraries), kernel32's and user32's, and the
# C++ standard library's; never mingw-w64's own libraries, whose usleep,
# gettimeofday or asprintf MSVC's runtime lacks. What libstdc++'s inline
# code calls in MSVC's library's stead, and what that leaves unchecked, is
# in scripts/runtime_names.py.
dll="$scratch/Tallowmere.dll"
if ! lld-link-14 /dll /noentry /nodefaultlib /force:unresolved /machine:x64 "/out:$dll" \
  "$objects"/*.obj "$sdk_dir/lib/pluginsdk.lib" >"$scratch/link.log" 2>&1; then
  { grep "error:" "$scratch/link.log" || cat "$scratch/link.log"; } | LC_ALL=C sort -u | sed "s/^/check-host-sdk:   /"
  echo "check-host-sdk: FAILED          lld-link cannot link the plugin against $sdk_dir/lib/pluginsdk.lib"
  exit 1
fi
symbol_names() { llvm-nm-14 "$@" --just-symbol-name 2>/dev/null | grep -v -e ':$' -e '^$' | LC_ALL=C sort -u; }
symbol_names --undefined-only "$objects"/*.obj >"$scratch/undefined"
symbol_names --defined-only "$objects"/*.obj "$sdk_dir/lib/pluginsdk.lib" >"$scratch/defined"
LC_ALL=C comm -23 "$scratch/undefined" "$scratch/defined" >"$scratch/unresolved"
runtime_libraries=()
for name in ucrtbase ucrt vcruntime140_app kernel32 user32; do
  library=$("$compiler" -print-file-name="lib$name.a")
  [[ -f "$library" ]] || { echo "check-host-sdk: $compiler has no lib$name.a" >&2; exit 2; }
  runtime_libraries+=("$library")
done
symbol_names --defined-only "${runtime_libraries[@]}" >"$scratch/runtime"
thread_layer=""
for dir in "${system_dirs[@]}"; do
  [[ -f "$dir/bits/gthr-default.h" ]] && { thread_layer="$dir/bits/gthr-default.h"; break; }
done
[[ -n "$thread_layer" ]] || { echo "check-host-sdk: no bits/gthr-default.h of libstdc++ for $compiler" >&2; exit 2; }
sed -n 's/^__gthrw(\([A-Za-z_][A-Za-z0-9_]*\))$/\1/p' "$thread_layer" >"$scratch/thread-layer"
python3 "$repo/scripts/runtime_names.py" "$scratch/runtime" "$scratch/thread-layer" \
  <"$scratch/unresolved" >"$scratch/not-runtime"
runtime=$(($(wc -l <"$scratch/unresolved") - $(wc -l <"$scratch/not-runtime")))
llvm-readobj-14 --coff-imports "$dll" >"$scratch/imports.txt"
dlls=$(sed -n 's/^ *Name: //p' "$scratch/imports.txt" | sort -u | paste -sd ' ')
bound=$(grep -c '^ *Symbol: ' "$scratch/imports.txt" || true)
echo "check-host-sdk: 4. link         lld-link-14: a DLL importing $bound names from ${dlls:-nothing}; $runtime runtime names left unresolved"
if [[ -s "$scratch/not-runtime" ]]; then
  while IFS=$'\t' read -r name readable; do
    echo "check-host-sdk: UNRESOLVED      $name"
    [[ "$readable" != "$name" ]] && echo "check-host-sdk:   which reads   $readable"
  done <"$scratch/not-runtime"
  echo "check-host-sdk: FAILED          $(wc -l <"$scratch/not-runtime") unresolved name(s) not the C or C++ runtime's: neither the plugin nor $sdk_dir/lib/pluginsdk.lib defines them"
  exit 1
fi
if [[ "$dlls" != pluginsdk.dll || "$bound" -ne "$imported" ]]; then
  echo "check-host-sdk: FAILED          expected the $imported SDK names, all from pluginsdk.dll"
  exit 1
fi

# --- 5. The exports ---------------------------------------------------------
# The host looks up three names in the DLL: exports, getPlugin and deleteMe.
# Each must be there, undecorated (extern "C", dllexport). Nothing else may
# leave the DLL, except what the SDK itself exports from every plugin: its
# header marks the plugin base class, BakkesMod::Plugin::BakkesModPlugin,
# dllexport, so MSVC exports that class's members too.
llvm-readobj-14 --coff-exports "$dll" | sed -n 's/^ *Name: \(..*\)$/\1/p' | LC_ALL=C sort -u >"$scratch/exported-by-plugin"
echo "check-host-sdk: 5. exports      $(wc -l <"$scratch/exported-by-plugin") names exported"
export_failures=0
for name in deleteMe exports getPlugin; do
  if ! grep -qxF -- "$name" "$scratch/exported-by-plugin"; then
    echo "check-host-sdk: NOT EXPORTED BY THE PLUGIN  $name"
    export_failures=$((export_failures + 1))
  fi
done
sdk_base_exports=0
while IFS= read -r name; do
  case "$name" in
    deleteMe | exports | getPlugin) ;;
    \?\?[0-9A-Z]BakkesModPlugin@Plugin@BakkesMod@@* | \?\?_[0-9A-Z]BakkesModPlugin@Plugin@BakkesMod@@* | \
      *@BakkesModPlugin@Plugin@BakkesMod@@*)
      sdk_base_exports=$((sdk_base_exports + 1))
      ;;
    *)
      echo "check-host-sdk: EXTRA EXPORT    $name"
      [[ "$name" == \?* ]] && echo "check-host-sdk:   which reads   $(llvm-undname-14 -- "$name" | sed -n 2p)"
      export_failures=$((export_failures + 1))
      ;;
  esac
done <"$scratch/exported-by-plugin"
if ((export_failures)); then
  echo "check-host-sdk: FAILED          the DLL must export exactly exports, getPlugin and deleteMe (and the SDK's base class)"
  exit 1
fi
echo "check-host-sdk: ok              deleteMe, exports, getPlugin, and $sdk_base_exports members of the SDK's exported base class"

echo "check-host-sdk: all ${#sources[@]} plugin sources compile and link against the host's SDK; $imported SDK imports checked"
