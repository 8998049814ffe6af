#!/usr/bin/env python3
"""scripts/read_version.py, which names every release file: the repository's
header read as a Windows checkout may give it (CRLF, a byte-order mark), and
every malformed header refused, through the program as its callers run it."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
READER = os.path.join(HERE, "..", "scripts", "read_version.py")
HEADER = os.path.join(HERE, "..", "plugin", "version.h")

with open(HEADER, "rb") as source:
    REPOSITORY_HEADER = source.read()
assert b"\r" not in REPOSITORY_HEADER, "plugin/version.h is checked out with LF line endings"
CRLF = REPOSITORY_HEADER.replace(b"\n", b"\r\n")
DEFINE = b'#define TALLOWMERE_VERSION '

# name | header bytes | the version it reads, or the words of its error
CASES = [
    ("the repository's header, LF", REPOSITORY_HEADER, None),
    ("the repository's header, CRLF", CRLF, None),
    ("the repository's header, CRLF with a byte-order mark", b"\xef\xbb\xbf" + CRLF, None),
    ("old Mac line endings", b'#pragma once\r' + DEFINE + b'"2.0"\r', "2.0"),
    ("four numbers", DEFINE + b'"1.2.3.4"\n', "1.2.3.4"),
    ("no newline at the end", DEFINE + b'"3"', "3"),
    ("no version line", b"#pragma once\r\n", "has 0 TALLOWMERE_VERSION lines"),
    ("an empty file", b"", "has 0 TALLOWMERE_VERSION lines"),
    ("two version lines", DEFINE + b'"1.0"\n' + DEFINE + b'"1.1"\n', "has 2 TALLOWMERE_VERSION lines"),
    ("an empty version", DEFINE + b'""\r\n', 'TALLOWMERE_VERSION is ""'),
    ("a letter in the version", DEFINE + b'"1.2a"\n', "not one to four numbers"),
    ("five numbers", DEFINE + b'"1.2.3.4.5"\n', "not one to four numbers"),
    ("a trailing dot", DEFINE + b'"1.2."\n', "not one to four numbers"),
    ("no quotes", DEFINE + b"1.2\n", "not one to four numbers"),
    ("a comment after it", DEFINE + b'"1.2" // next\n', "not one to four numbers"),
    ("a tab before and after the version", DEFINE + b'\t"1.2"\t\r\n', "1.2"),
    # Only LF, CRLF and a lone CR end a line: any other break splitlines()
    # knows stays inside it, and the line is malformed.
    ("a form feed, then more", DEFINE + b'"1.2"\f junk\n', "not one to four numbers"),
    ("a form feed at the end", DEFINE + b'"1.2"\f\n', "not one to four numbers"),
    ("a vertical tab, then more", DEFINE + b'"1.2"\v junk\n', "not one to four numbers"),
    ("a file separator, then more", DEFINE + b'"1.2"\x1c junk\n', "not one to four numbers"),
    ("a group separator at the end", DEFINE + b'"1.2"\x1d\n', "not one to four numbers"),
    ("U+0085, then more", DEFINE + '"1.2"\u0085 junk\n'.encode(), "not one to four numbers"),
    ("U+2028, then more", DEFINE + '"1.2"\u2028 junk\n'.encode(), "not one to four numbers"),
    ("U+2029 at the end", DEFINE + '"1.2"\u2029\n'.encode(), "not one to four numbers"),
    ("a form feed before the version", DEFINE + b'\f"1.2"\n', "not one to four numbers"),
    ("a form feed before the name", b'#define\fTALLOWMERE_VERSION "1.2"\n',
     "has 0 TALLOWMERE_VERSION lines"),
]


def main():
    expected_version = subprocess.run(
        [sys.executable, READER, HEADER], capture_output=True, text=True, check=True
    ).stdout.strip()
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for number, (name, content, expected) in enumerate(CASES):
            path = os.path.join(scratch, f"version{number}.h")
            with open(path, "wb") as header:
                header.write(content)
            run = subprocess.run([sys.executable, READER, path], capture_output=True, text=True)
            if expected is None:
                expected = expected_version
            if "TALLOWMERE_VERSION" in expected or " " in expected:
                passed = run.returncode == 1 and not run.stdout and expected in run.stderr
            else:
                passed = run.returncode == 0 and run.stdout == expected + "\n"
            print(f"read_version: {'ok     ' if passed else 'FAILED '} {name}"
                  + ("" if passed else f": exit {run.returncode}, {run.stdout!r} {run.stderr!r}, "
                                       f"expected {expected!r}"))
            failures += not passed
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
