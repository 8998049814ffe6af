#!/usr/bin/env bash
# Tests scripts/make-source-zip.py: the zip holds what the plugin site asks
# for and nothing else, and builds alone. The fixture project's zip, unpacked
# beside the miniature SDK laid out as the site lays the host's out
# (bakkesmod/bakkesmodsdk), must pass scripts/check-host-sdk.sh with nothing
# of this repository's in reach. Tallowmere's own zip must hold exactly the
# files its project names; with BAKKESMOD_SDK_DIR set, it is unpacked beside
# that SDK and checked alone the same way. A missing tool skips the test (exit
# 77): scripts/install-deps.sh --tests installs them all.
set -euo pipefail
here=$(cd -- "$(dirname -- "$0")" && pwd)
repo=$(cd -- "$here/../.." && pwd)

for tool in python3 zip unzip x86_64-w64-mingw32-g++ clang++-14 lld-link-14 llvm-nm-14 \
  llvm-dlltool-14 llvm-readobj-14 llvm-undname-14; do
  command -v "$tool" >/dev/null 2>&1 || { echo "source_zip: no $tool; skipped"; exit 77; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-source-zip.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
# shellcheck source=tests/host_sdk_check/make_sdk.sh
source "$here/make_sdk.sh"
failures=0

# expect_listing ZIP FILE...: the zip holds exactly these files.
expect_listing() {
  local zip=$1
  shift
  local expected actual
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  actual=$(zipinfo -1 "$zip" | LC_ALL=C sort)
  if [[ "$expected" == "$actual" ]]; then
    echo "source_zip: ok      $(basename -- "$zip") holds exactly its $# files"
  else
    echo "source_zip: FAILED  $(basename -- "$zip") holds other files than expected:"
    diff <(echo "$expected") <(echo "$actual") | sed 's/^/source_zip:   /' || true
    failures=$((failures + 1))
  fi
}

# check_alone ZIP SDK_DIR NAME: unpacks ZIP into a workspace beside
# bakkesmod/bakkesmodsdk (SDK_DIR's content) and runs the check on it, the
# repository's scripts copied in and run from there, so only the unpacked
# tree and the SDK are in reach.
check_alone() {
  local zip=$1 sdk=$2 name=$3 workspace="$scratch/$3"
  mkdir -p "$workspace/plugin-source" "$workspace/bakkesmod" "$workspace/tools/scripts"
  (cd "$workspace/plugin-source" && unzip -q "$zip")
  ln -s -- "$sdk" "$workspace/bakkesmod/bakkesmodsdk"
  cp -- "$repo/scripts/check-host-sdk.sh" "$repo/scripts/msvc_project.py" \
    "$repo/scripts/runtime_names.py" "$workspace/tools/scripts/"
  local status=0
  PLUGIN_SOURCE_DIR="$workspace/plugin-source" \
    "$workspace/tools/scripts/check-host-sdk.sh" "$workspace/bakkesmod/bakkesmodsdk" \
    >"$workspace.log" 2>&1 || status=$?
  if ((status == 0)); then
    echo "source_zip: ok      $name: $(tail -n 1 "$workspace.log")"
  else
    echo "source_zip: FAILED  $name, unpacked alone (exit $status):"
    cat "$workspace.log"
    failures=$((failures + 1))
  fi
}

# --- The fixture project ----------------------------------------------------
cp -R -- "$here" "$scratch/fixture"
make_sdk "$scratch/fixture" "$scratch/fixture-sdk"
python3 "$repo/scripts/make-source-zip.py" --project "$scratch/fixture/source/Fixture.vcxproj" \
  --version 0.0.1 --output "$scratch" >/dev/null
expect_listing "$scratch/Fixture-0.0.1-source.zip" README.txt LICENSE THIRD_PARTY_NOTICES.md \
  Fixture.sln Fixture.vcxproj plugin/entry.cpp plugin/reminder.cpp plugin/reminder.h settings/fixture.set
check_alone "$scratch/Fixture-0.0.1-source.zip" "$scratch/fixture-sdk" "the fixture's zip beside the miniature SDK"

# --- Tallowmere's own zip -------------------------------------------------------
version=$(python3 "$repo/scripts/read_version.py")
python3 "$repo/scripts/make-source-zip.py" --output "$scratch" >/dev/null
zip="$scratch/Tallowmere-$version-source.zip"
mapfile -t named < <(
  cd "$repo"
  for field in sources headers; do
    python3 scripts/msvc_project.py Tallowmere.vcxproj "$field" | sed "s|^$repo/||"
  done
)
expect_listing "$zip" README.txt LICENSE THIRD_PARTY_NOTICES.md Tallowmere.sln Tallowmere.vcxproj HostSdk.props \
  settings/tallowmere.set assets/bell.png "${named[@]}"
# The site's line, exactly, in README.txt, the Windows build's page and the workflow's
# comment; built that way, warnings are shown but not fatal. Only our
# workflow's own line turns them into errors.
site_line='msbuild /m /p:Configuration=Release /p:BakkesModPath=<folder holding bakkesmodsdk> /p:PostBuildEventUseInBuild=false Tallowmere.sln'
# Each text is read whole before it is searched: `grep -q` stops at its
# first match, and a writer still piping a long file into it would then die
# of SIGPIPE and fail the pipeline.
for place in README.txt docs/windows-build.md .github/workflows/windows.yml; do
  if [[ "$place" == README.txt ]]; then text=$(unzip -p "$zip" README.txt); else text=$(<"$repo/$place"); fi
  if grep -qF -- "$site_line" <<<"$text"; then
    echo "source_zip: ok      $place gives the site's msbuild line"
  else
    echo "source_zip: FAILED  $place does not give the site's msbuild line"
    failures=$((failures + 1))
  fi
done
project_warnings() { python3 "$repo/scripts/msvc_project.py" "$repo/Tallowmere.vcxproj" "$@" warnings-as-errors; }
if [[ "$(project_warnings)" == false ]] &&
  [[ "$(project_warnings --property TallowmereWarningsAsErrors=true)" == true ]] &&
  grep -qF '/p:TallowmereWarningsAsErrors=true Tallowmere.sln' "$repo/.github/workflows/windows.yml"; then
  echo "source_zip: ok      warnings are errors on the workflow's msbuild line only"
else
  echo "source_zip: FAILED  warnings must be errors on the workflow's msbuild line, and only there"
  failures=$((failures + 1))
fi
if [[ -n "${BAKKESMOD_SDK_DIR:-}" ]]; then
  check_alone "$zip" "$(cd -- "$BAKKESMOD_SDK_DIR" && pwd)" "Tallowmere's zip beside the host's SDK"
else
  echo "source_zip: Tallowmere's zip is checked against the host's SDK only with BAKKESMOD_SDK_DIR set"
fi

((failures == 0)) || { echo "source_zip: $failures failed"; exit 1; }
