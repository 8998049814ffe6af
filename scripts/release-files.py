#!/usr/bin/env python3
"""The files a release publishes, listed here and nowhere else.

usage: scripts/release-files.py names [VERSION]
       scripts/release-files.py check FOLDER [VERSION]

names  prints the name of every file the release publishes, one a line,
       SHA256SUMS last.
check  fails, naming each, unless FOLDER holds exactly the listed files
       (no more, none missing: a zip named with another or an empty version
       is an error), then writes FOLDER/SHA256SUMS over them, in the format
       `sha256sum --check` reads, and prints the path of every file to
       publish.

VERSION is plugin/version.h's by default (scripts/read_version.py).

The release job downloads every workflow artifact named release-* into one
folder, runs `check` on it and publishes what it prints; the release
rehearsal test (tests/release_rehearsal_test.py) makes each listed file on
Linux and runs the same. A new release file is one row below, an artifact
named release-<something> in the workflow, and its maker in the rehearsal.
"""

import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import read_version  # noqa: E402

# Every file a release publishes besides SHA256SUMS, which sums them all.
RELEASE_FILES = [
    "Tallowmere-{version}-win64.zip",  # the player's zip (scripts/make-player-zip.py)
    "Tallowmere-{version}-source.zip",  # the source zip for the plugin site (scripts/make-source-zip.py)
    "Tallowmere-{version}-preview.zip",  # the preview page, as GitHub Pages serves it (scripts/make-preview-zip.py)
]
SUMS = "SHA256SUMS"


def names(version):
    return [name.format(version=version) for name in RELEASE_FILES]


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as source:
        for block in iter(lambda: source.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def check(folder, version):
    """The paths to publish, after writing SHA256SUMS; exits on a mismatch."""
    expected = names(version)
    present = sorted(entry for entry in os.listdir(folder) if entry != SUMS)
    missing = [name for name in expected if name not in present]
    unexpected = [name for name in present if name not in expected]
    for name in missing:
        print(f"release-files: {folder} has no {name}", file=sys.stderr)
    for name in unexpected:
        print(f"release-files: {folder} holds {name}, which a {version} release does not publish", file=sys.stderr)
    if missing or unexpected:
        raise SystemExit(1)
    for name in expected:
        if not os.path.isfile(os.path.join(folder, name)):
            raise SystemExit(f"release-files: {os.path.join(folder, name)} is not a file")
    with open(os.path.join(folder, SUMS), "w", encoding="utf-8", newline="\n") as sums:
        for name in expected:
            sums.write(f"{sha256(os.path.join(folder, name))}  {name}\n")
    return [os.path.join(folder, name) for name in expected + [SUMS]]


def version_of(arguments):
    """The VERSION argument when given, else plugin/version.h's."""
    return read_version.checked(arguments[0], "VERSION") if arguments else read_version.read_version()


def main(arguments):
    try:
        if len(arguments) in (1, 2) and arguments[0] == "names":
            print("\n".join(names(version_of(arguments[1:])) + [SUMS]))
            return 0
        if len(arguments) in (2, 3) and arguments[0] == "check":
            print("\n".join(check(arguments[1], version_of(arguments[2:]))))
            return 0
    except (read_version.VersionError, OSError) as error:
        print(f"release-files: {error}", file=sys.stderr)
        return 1
    print(__doc__.split("\n\n")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
