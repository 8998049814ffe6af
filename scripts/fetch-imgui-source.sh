#!/bin/sh
# Fetch Debian's Dear ImGui source package so the Windows build can compile
# ImGui itself (Debian only ships a Linux static library).
#
# usage: scripts/fetch-imgui-source.sh [DEST_DIR]
#   DEST_DIR defaults to <repo>/.cache/imgui-src (git-ignored).
#   IMGUI_SOURCE_PACKAGE may name a specific version, e.g. "imgui=1.86+ds-1".
#
# DEST_DIR/current is left pointing at the tree printed, so the windows preset
# (IMGUI_SOURCE_DIR=.cache/imgui-src/current) compiles whatever was fetched last.
#
# Safe to run repeatedly: the deb-src entry is added once, apt-get update runs
# only when the Sources index is missing, and an already unpacked tree is reused.
# The path of the unpacked source tree is the only thing printed on stdout, so
# callers can do  IMGUI_SRC=$(scripts/fetch-imgui-source.sh).
set -eu

repo_root=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd)
dest=${1:-"$repo_root/.cache/imgui-src"}
case $dest in /*) ;; *) dest=$PWD/$dest ;; esac
package=${IMGUI_SOURCE_PACKAGE:-imgui}
suite=bookworm
src_list=/etc/apt/sources.list.d/tallowmere-deb-src.sources

log() { printf '%s\n' "fetch-imgui-source: $*" >&2; }

# Anything under /etc and apt-get itself needs root; sudo only when we are not.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# dpkg-source unpacks into imgui-<upstream version>; for a pinned request
# ("imgui=1:1.86+ds-1") only that directory counts, so a tree of another
# version left in DEST_DIR is never mistaken for it.
tree_glob='imgui-*'
case $package in
    *=*)
        v=${package#*=}
        v=${v#*:}
        case $v in *-*) v=${v%-*} ;; esac
        tree_glob="imgui-$v"
        ;;
esac

find_unpacked() {
    for d in "$dest"/$tree_glob/; do
        [ -f "${d}imgui.h" ] && [ -f "${d}imgui.cpp" ] && { printf '%s\n' "${d%/}"; return 0; }
    done
    return 1
}

# Points DEST_DIR/current at the tree and prints it.
select_tree() {
    ln -sfn "$(basename -- "$1")" "$dest/current"
    printf '%s\n' "$1"
}

# Fast path: nothing to do, and no apt access needed at all.
if existing=$(find_unpacked); then
    select_tree "$existing"
    exit 0
fi

# apt-get source unpacks with dpkg-source.
if ! command -v dpkg-source >/dev/null 2>&1; then
    log "installing dpkg-dev (for dpkg-source)"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends dpkg-dev >&2
fi

sources_index() {
    # List files of every configured deb-src index for $suite/main. Without
    # --no-release-info apt only reports targets whose Release file it has
    # already seen, which hides a freshly added entry.
    # shellcheck disable=SC2016 # $(FILENAME) is apt's placeholder, not ours
    apt-get indextargets --no-release-info --format '$(FILENAME)' \
        "Created-By: Sources" "Release: $suite" "Component: main" 2>/dev/null || true
}

if [ -z "$(sources_index)" ]; then
    # Reuse whatever mirror the existing deb entry points at (it may be a
    # snapshot or a local proxy) rather than assuming deb.debian.org. The
    # stock deb822 file is left untouched; our entry lives in its own file.
    uri=$(awk -v suite="$suite" '
        /^[[:space:]]*$/ { if (u != "" && s) exit; u = ""; s = 0; next }
        /^URIs:/   { u = $2 }
        /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) s = 1 }
        END        { if (u != "" && s) print u }
    ' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    uri=${uri:-http://deb.debian.org/debian}
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    log "adding deb-src entry for $suite main ($uri) in $src_list"
    {
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n' "$uri" "$suite"
        if [ -f "$keyring" ]; then printf 'Signed-By: %s\n' "$keyring"; fi
    } | as_root tee "$src_list" >/dev/null
fi

need_update=0
for f in $(sources_index); do
    # apt keeps lists compressed (Packages.lz4 etc.); FILENAME has no suffix.
    set -- "$f"*
    [ -e "$1" ] || need_update=1
done
if [ "$need_update" -eq 1 ]; then
    log "apt-get update (Sources index missing)"
    as_root apt-get update -q >&2
fi

mkdir -p "$dest"
cd "$dest"
log "apt-get source $package into $dest"
# No root needed here. As root, apt would try to drop to _apt, which may not
# be able to write to DEST_DIR; we only compile from what it downloads.
if [ "$(id -u)" -eq 0 ]; then
    apt-get source -q -o APT::Sandbox::User=root "$package" >&2
else
    apt-get source -q "$package" >&2
fi

if ! result=$(find_unpacked); then
    log "no unpacked imgui tree found in $dest"
    exit 1
fi
select_tree "$result"
