#!/usr/bin/env python3
"""Prints the plugin's version, the one line every consumer reads it from.

usage: scripts/read_version.py [VERSION_HEADER]

VERSION_HEADER is plugin/version.h by default. It must hold exactly one line
'#define TALLOWMERE_VERSION "<version>"', the version being one to four
numbers joined by dots, as CMake's project() takes it. Anything else (no
such line, two of them, an empty or malformed version) fails with exit 1
and says why, so a release can never be named with an empty version.

CMake, the player's zip, the source zip, the release notes and the release
workflow all call this, on Linux and on a Windows runner. A checkout there
may give the header CRLF line endings (core.autocrlf), and an editor may
leave trailing blanks or a byte-order mark: they are not part of the
version, so they are read past; nothing else is.
"""

import os
import re
import sys

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DEFAULT_HEADER = os.path.join(REPOSITORY, "plugin", "version.h")

# Blanks are spaces and tabs, as in a C preprocessor directive: a form feed,
# a vertical tab or a Unicode separator inside the line leaves it malformed.
DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+TALLOWMERE_VERSION\b(.*)$")
VALUE = re.compile(r'^[ \t]+"([0-9]+(?:\.[0-9]+){0,3})"[ \t]*$')
# A line ends at LF, CRLF or a lone CR (old Mac files), and nowhere else:
# splitlines() would also end one at a form feed, \x1c to \x1e, U+0085 or
# U+2028, and read '"1.2"\f junk' as a good version.
LINE_END = re.compile(r"\r\n|\r|\n")


class VersionError(Exception):
    pass


def read_version(header=DEFAULT_HEADER):
    try:
        with open(header, encoding="utf-8-sig", newline="") as source:
            lines = LINE_END.split(source.read())
    except (OSError, UnicodeDecodeError) as error:
        raise VersionError(f"cannot read {header}: {error}")
    values = [match.group(1) for match in map(DEFINE.match, lines) if match]
    if len(values) != 1:
        raise VersionError(
            f"{header} has {len(values)} TALLOWMERE_VERSION lines; "
            'it needs exactly one, #define TALLOWMERE_VERSION "<number>.<number>..."'
        )
    version = VALUE.match(values[0])
    if not version:
        raise VersionError(
            f"{header}: TALLOWMERE_VERSION is{values[0].rstrip()}, "
            "not one to four numbers joined by dots in double quotes"
        )
    return version.group(1)


def checked(version, origin):
    """version, when it is one a release may be named with."""
    if not VALUE.match(f' "{version}"'):
        raise VersionError(f"{origin}: {version!r} is not one to four numbers joined by dots")
    return version


def main(arguments):
    if len(arguments) > 1:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    try:
        print(read_version(*arguments))
    except VersionError as error:
        print(f"read_version: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
