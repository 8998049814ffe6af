#!/usr/bin/env bash
# Tests scripts/check-host-sdk.sh without the host's SDK, on the miniature SDK
# beside this file, laid out as the plugin site lays the host's out
# (bakkesmod/bakkesmodsdk): its import library is made from sdk/pluginsdk.def,
# its imgui_bm.zip from imgui/; the plugin is the project in source/. The
# check must pass on them as they
# are, and fail, naming the symbol, on each change below, each one a header
# or a library that disagrees in a way that compiles but would not link or
# load. A missing tool skips the test (exit 77): scripts/install-deps.sh
# --tests installs them all.
set -euo pipefail
here=$(cd -- "$(dirname -- "$0")" && pwd)
repo=$(cd -- "$here/../.." && pwd)
check="$repo/scripts/check-host-sdk.sh"

for tool in python3 zip x86_64-w64-mingw32-g++ clang++-14 lld-link-14 llvm-nm-14 llvm-dlltool-14 \
  llvm-readobj-14 llvm-undname-14; do
  command -v "$tool" >/dev/null 2>&1 || { echo "host_sdk_check: no $tool; skipped"; exit 77; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-host-sdk-check.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT

header=sdk/include/bakkesmod/plugin/bakkesmodplugin.h
# name | the file it changes | a sed script | what the failing check must print
# shellcheck disable=SC2016  # sed's $ (the last line), not the shell's
cases=(
  "a function the library does not export" sdk/pluginsdk.def
  '/?Flush@Console@@QEAAXXZ/d'
  'NOT EXPORTED    ?Flush@Console@@QEAAXXZ'

  "double in the header, float in the library" "$header"
  's/void SetScale(float scale);/void SetScale(double scale);/'
  'NOT EXPORTED    ?SetScale@Canvas@@QEAAXN@Z'

  "const dropped from a member" "$header"
  's/Vector2 GetSize() const;/Vector2 GetSize();/'
  'NOT EXPORTED    ?GetSize@Canvas@@QEAA?AUVector2@@XZ'

  "int returned where the library returns bool" "$header"
  's/bool IsVisible() const;/int IsVisible() const;/'
  'NOT EXPORTED    ?IsVisible@Canvas@@QEBAHXZ'

  "a const pointer parameter" "$header"
  's/void DrawString(const char\* text);/void DrawString(const char* const text);/'
  'NOT EXPORTED    ?DrawString@Canvas@@QEAAXQEBD@Z'

  "class in the header, struct in the library" "$header"
  's/^struct Vector2 {/class Vector2 { public:/'
  'NOT EXPORTED    ?GetSize@Canvas@@QEBA?AVVector2@@XZ'

  "plugin code only -fpermissive accepts" source/plugin/reminder.cpp
  '$a template class Array<char>;\ntemplate class Array<char>;'
  'FAILED          plugin/reminder.cpp'

  "a function defined twice" source/plugin/entry.cpp
  '$a void DrawReminder(Canvas\&, Console\&) {}'
  'duplicate symbol: void __cdecl DrawReminder(class Canvas &, class Console &)'

  "an SDK function without dllimport that the library lacks" source/plugin/reminder.cpp
  's/  console.Flush();/  console.Flush();\n  Chime(2);/'
  'UNRESOLVED      ?Chime@@YAXH@Z'

  "a C function mingw-w64 has and MSVC's runtime lacks" source/plugin/reminder.cpp
  '1i #include <unistd.h>
s/  console.Flush();/  console.Flush();\n  usleep(1000);/'
  'UNRESOLVED      usleep'

  "an entry point without dllexport" source/plugin/entry.cpp
  's/^FIXTURE_PLUGIN_EXPORT void deleteMe/void deleteMe/'
  'NOT EXPORTED BY THE PLUGIN  deleteMe'

  "an export the host does not look up" source/plugin/entry.cpp
  '$a extern "C" __declspec(dllexport) void Draw() {}'
  'EXTRA EXPORT    Draw'

  "a source the project does not name" source/Fixture.vcxproj
  '/plugin.reminder.cpp/d'
  'UNRESOLVED      ?DrawReminder@@YAXAEAVCanvas@@AEAVConsole@@@Z'
)

# shellcheck source=tests/host_sdk_check/make_sdk.sh
source "$here/make_sdk.sh"

failures=0
# Copies the fixture to $scratch/<n>, applies one change, makes the import
# library, runs the check; its output goes to $scratch/<n>.log.
run_check() {
  local number=$1 file=$2 edit=$3 dir="$scratch/$1"
  cp -R -- "$here" "$dir"
  if [[ -n "$file" ]]; then
    cp -- "$dir/$file" "$dir/$file.before"
    sed -i -e "$edit" -- "$dir/$file"
    if cmp -s -- "$dir/$file" "$dir/$file.before"; then
      echo "host_sdk_check: case $number changes nothing in $file"
      return 3
    fi
  fi
  make_sdk "$dir" "$dir/bakkesmod/bakkesmodsdk"
  local status=0
  PLUGIN_SOURCE_DIR="$dir/source" "$check" "$dir/bakkesmod/bakkesmodsdk" >"$scratch/$number.log" 2>&1 ||
    status=$?
  return "$status"
}

status=0
run_check 0 "" "" || status=$?
if ((status != 0)) || ! grep -qF '6 SDK imports checked' "$scratch/0.log"; then
  echo "host_sdk_check: FAILED  the matching fixture (exit $status), expected a pass with 6 SDK imports checked:"
  cat "$scratch/0.log"
  failures=$((failures + 1))
else
  echo "host_sdk_check: ok      the matching fixture passes, 6 SDK imports checked"
fi

for ((i = 0; i < ${#cases[@]}; i += 4)); do
  name=${cases[i]} number=$((i / 4 + 1))
  status=0
  run_check "$number" "${cases[i + 1]}" "${cases[i + 2]}" || status=$?
  if ((status == 1)) && grep -qF -- "${cases[i + 3]}" "$scratch/$number.log"; then
    echo "host_sdk_check: ok      $name: fails, printing '${cases[i + 3]}'"
  else
    echo "host_sdk_check: FAILED  $name: expected exit 1 and '${cases[i + 3]}', got exit $status:"
    cat "$scratch/$number.log"
    failures=$((failures + 1))
  fi
done

((failures == 0)) || { echo "host_sdk_check: $failures failed"; exit 1; }
