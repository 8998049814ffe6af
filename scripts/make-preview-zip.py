#!/usr/bin/env python3
"""Makes the zip of the preview page, the files GitHub Pages serves.

usage: scripts/make-preview-zip.py --page DIR [--project PROJECT.vcxproj] [--output FOLDER]

Writes <name>-<version>-preview.zip (name: the project's; version: read from
plugin/version.h beside it by scripts/read_version.py, which fails rather
than name the zip with an empty version) holding every file in DIR, the
folder `scripts/web.sh --build-only` names on its last line (`page DIR`):
the page's HTML, JavaScript, WebAssembly, fonts and their licences, each at
its path in DIR, so the zip unpacks into the same site the release deploys.
DIR must hold index.html, the file a server gives for the page's address,
and the licence and the third-party notices (LICENSE.txt and
THIRD_PARTY_NOTICES.txt, which the page's build copies there), which the
published page and the zip both carry.
The zip is the same, byte for byte, for the same files.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import read_version  # noqa: E402
import release_zip  # noqa: E402

# What a file server, GitHub Pages included, answers the folder's address with.
ENTRY_PAGE = "index.html"
# The licence and the notices, as the page's build names them (.txt, so that
# a server gives them as text and GitHub Pages leaves them as they are).
LICENCE_FILES = ["LICENSE.txt", "THIRD_PARTY_NOTICES.txt"]


class PreviewZipError(Exception):
    pass


def page_files(page):
    """Every file under page, as (path in the zip, path on disk), sorted."""
    if not page:
        raise PreviewZipError("name the page's folder with --page (scripts/web.sh --build-only prints it)")
    if not os.path.isdir(page):
        raise PreviewZipError(f"{page} is not a folder: build the page with scripts/web.sh --build-only")
    files = []
    for folder, subfolders, names in os.walk(page):
        subfolders.sort()
        for name in names:
            path = os.path.join(folder, name)
            files.append((os.path.relpath(path, page).replace(os.sep, "/"), path))
    files.sort()
    names = [name for name, _path in files]
    if ENTRY_PAGE not in names:
        raise PreviewZipError(f"{page} has no {ENTRY_PAGE}, which is what a server gives for the page's address")
    for licence in LICENCE_FILES:
        if licence not in names:
            raise PreviewZipError(f"{page} has no {licence}, which every release zip carries")
    return files


def main():
    options = release_zip.read_options(__doc__, "--page")

    folder = os.path.dirname(os.path.abspath(options.project))
    name = os.path.splitext(os.path.basename(options.project))[0]
    version = read_version.read_version(os.path.join(folder, "plugin", "version.h"))
    entries = [(name_in_zip, release_zip.read_bytes(path)) for name_in_zip, path in page_files(options.page)]

    output = os.path.join(options.output, f"{name}-{version}-preview.zip")
    release_zip.write_zip(output, entries)
    print(output)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (read_version.VersionError, PreviewZipError, OSError) as error:
        sys.exit(f"make-preview-zip: {error}")
