#!/bin/sh
# Run a Windows executable headless under 64-bit Wine, e.g. as ctest's
# CMAKE_CROSSCOMPILING_EMULATOR:
#
#   scripts/wine-run.sh path/to/test.exe [args...]
#   scripts/wine-run.sh --prepare     (only create the prefix, e.g. as a test fixture)
#
# The program's stdout, stderr and exit status come through unchanged (Wine
# reports an unhandled exception as the low byte of its NTSTATUS, e.g. 5 for
# an access violation, after winedbg has printed a backtrace on stdout).
#
# Environment:
#   TALLOWMERE_WINEPREFIX  prefix to use (default: ${XDG_CACHE_HOME:-~/.cache}/tallowmere-wine)
#   TALLOWMERE_WINE        wine loader to use (default: wine64, /usr/lib/wine/wine64, wine)
#   TALLOWMERE_WINESERVER_LINGER  seconds the server started by --prepare stays
#                          up after its last program (default 30)
#   WINEDEBUG              passed through if set; defaults to -all so Wine's
#                          fixme/err chatter never mixes with the program's output
set -eu

if [ "$#" -lt 1 ]; then
    echo "usage: $0 program.exe [args...]" >&2
    exit 2
fi

find_wine() {
    if [ -n "${TALLOWMERE_WINE:-}" ]; then
        printf '%s\n' "$TALLOWMERE_WINE"; return 0
    fi
    # Debian's wine64 package keeps the 64-bit loader out of PATH; the
    # /usr/bin/wine wrapper would prefer a 32-bit loader and nag about it.
    for w in wine64 /usr/lib/wine/wine64 /usr/lib64/wine/wine64 wine; do
        if command -v "$w" >/dev/null 2>&1; then
            command -v "$w"; return 0
        fi
    done
    echo "wine-run: no wine64 found (apt-get install wine64)" >&2
    return 1
}
wine=$(find_wine)

if [ -n "${TALLOWMERE_WINEPREFIX:-}" ]; then
    prefix=$TALLOWMERE_WINEPREFIX
elif [ -n "${XDG_CACHE_HOME:-}" ] || [ -n "${HOME:-}" ]; then
    prefix=${XDG_CACHE_HOME:-$HOME/.cache}/tallowmere-wine
else
    prefix=${TMPDIR:-/tmp}/tallowmere-wine-$(id -u)
fi

export WINEPREFIX="$prefix"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# Without these Wine offers to download Mono and Gecko when a prefix is made;
# nothing we run needs .NET or an HTML engine.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
# No X server is needed for console programs; make sure a stray DISPLAY from
# the caller's session cannot pull windows onto someone's desktop.
unset DISPLAY WAYLAND_DISPLAY

# The prefix is shared by every test of a parallel ctest run, so creating or
# upgrading it is serialised; the stamp records the Wine build it was made with
# because Wine silently rebuilds an out-of-date prefix on the next start, and
# that would print "configuration ... has been updated" into a test's stderr.
stamp="$prefix/.tallowmere-prefix-ready"
wine_version=$("$wine" --version 2>/dev/null || echo unknown)

prefix_ready() {
    [ -f "$stamp" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$wine_version" ]
}

make_prefix() {
    mkdir -p "$prefix"
    log="$prefix/.tallowmere-wineboot.log"
    if ! "$wine" wineboot -u >"$log" 2>&1; then
        echo "wine-run: creating the Wine prefix in $prefix failed; see $log" >&2
        return 1
    fi
    # wineboot returns before the registry is flushed to disk.
    "$(dirname "$wine")/wineserver" -w 2>/dev/null || wineserver -w 2>/dev/null || true
    printf '%s\n' "$wine_version" >"$stamp"
}

if ! prefix_ready; then
    mkdir -p "$(dirname "$prefix")"
    lock="$prefix.lock"
    if command -v flock >/dev/null 2>&1; then
        (
            flock 9
            prefix_ready || make_prefix
        ) 9>"$lock"
    else
        make_prefix
    fi
fi

if [ "$1" = "--prepare" ]; then
    # Start the server and Wine's own background services (services.exe,
    # winedevice.exe, ...) now, detached from our output, and keep them up
    # while programs keep coming. Otherwise the first program of each burst
    # starts them, they inherit that program's stdout and stderr, and a
    # caller that reads to the end of those (ctest does) waits until they
    # exit, seconds after the program itself. The server goes away by itself
    # once nothing has used it for a while; one that is running already is
    # left as it is.
    server="$(dirname "$wine")/wineserver"
    [ -x "$server" ] || server=wineserver
    "$server" -p"${TALLOWMERE_WINESERVER_LINGER:-30}" </dev/null >/dev/null 2>&1 || true
    "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
    echo "wine-run: prefix $prefix ready ($wine_version)"
    exit 0
fi

exec "$wine" "$@"
