"""Writes a release zip that is the same, byte for byte, for the same files:
entries in the order given, each dated 1980-01-01 and readable by all, so a
rebuilt zip has the checksum its release published. Used by
make-player-zip.py, make-source-zip.py and make-preview-zip.py."""

import argparse
import os
import zipfile

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# The licence and the third-party notices, beside the project; every release
# zip carries both, each zip under names of its own.
LICENCE = "LICENSE"
NOTICES = "THIRD_PARTY_NOTICES.md"


def licence_files(folder):
    """The licence's and the notices' paths in the project's folder."""
    return os.path.join(folder, LICENCE), os.path.join(folder, NOTICES)


def crlf(text):
    """text (bytes) with CRLF line endings, whatever it had, for Windows'
    Notepad; the same bytes from an LF or a CRLF checkout."""
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def read_options(doc, own_option):
    """What every zip script takes: --project (whose folder holds
    plugin/version.h), --output and one option of its own (a value, None when
    not given)."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("--project", default=os.path.join(REPOSITORY, "Tallowmere.vcxproj"))
    parser.add_argument(own_option)
    parser.add_argument("--output", default=".")
    return parser.parse_args()


def write_zip(path, entries):
    """entries: (name in the zip, with forward slashes; its bytes), in order."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in entries:
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            archive.writestr(entry, content)


def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()
