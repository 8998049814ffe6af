#!/usr/bin/env bash
# Builds the preview page (CMake preset "web", Debian's Emscripten) and
# serves it on http://127.0.0.1:8000/ only, for a player or a developer to
# open in a browser; Ctrl+C stops it.
#
# usage: scripts/web.sh [--build-only] [--help]
#   --build-only  build, then print "page DIR" (DIR: the page's folder, which
#                 holds all of its files and nothing else) and exit 0
set -euo pipefail
repo=$(cd -- "$(dirname -- "$0")/.." && pwd)
cd "$repo"

usage() { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; }
build_only=0
for argument in "$@"; do
  case "$argument" in
    --build-only) build_only=1 ;;
    --help|-h) usage; exit 0 ;;
    *) echo "web.sh: unknown option '$argument'" >&2; usage >&2; exit 2 ;;
  esac
done

# Debian's emscripten and the fonts, installed once (apt-get, idempotent).
scripts/install-deps.sh --web
# emcc runs the first node on the PATH, which may not search Debian's
# modules; emcc needs Debian's acorn among them. Its cache is Debian's,
# prebuilt and frozen: EM_CACHE stays as it is.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Dear ImGui 1.75, the host's generation: beside the repository, or the
# official release fetched once into .cache/imgui-1.75.
if [[ ! -f ../shared/third_party/imgui-1.75/imgui.h ]]; then
  scripts/fetch-imgui-175.sh >/dev/null
fi
cmake --preset web >/dev/null
cmake --build --preset web
page="$repo/build/web/page"

if ((build_only)); then
  echo "page $page"
  exit 0
fi
echo "serving $page at http://127.0.0.1:8000/"
exec python3 -m http.server 8000 --bind 127.0.0.1 --directory "$page"
