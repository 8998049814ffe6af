#!/usr/bin/env python3
"""Makes the player's zip from the Visual Studio build of the plugin.

usage: scripts/make-player-zip.py [--project PROJECT.vcxproj] [--dll PATH] [--output FOLDER]

Writes <name>-<version>-win64.zip (name: the project's; version: read from
plugin/version.h beside it by scripts/read_version.py, which fails rather
than name the zip with an empty version), laid out as the host's own folder
is, and as the windows preset's CPack zip (cmake/Packaging.cmake):

  <name>-install.txt       how to install it, from cmake/<name>-install.txt.in
  <name>-LICENSE.txt       the licence (LICENSE)
  <name>-THIRD_PARTY_NOTICES.txt
                           what the zip ships of others' work (THIRD_PARTY_NOTICES.md)
  plugins/<name>.dll       the library msbuild built
  plugins/settings/...     and data/...: the project's PluginData files, each
                           where its Destination puts it

--dll names the library (default: plugins/<name>.dll beside the project,
where msbuild writes it). The data files are taken from the project
(scripts/msvc_project.py), as msbuild copies them. The install text gets
CRLF line endings, as CMake's copy does, for Windows' Notepad, and so do
the licence and the notices; they carry the plugin's name because the zip
unpacks into the host's folder, beside other plugins' files. The zip is
the same, byte for byte, for the same files.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import msvc_project  # noqa: E402
import read_version  # noqa: E402
import release_zip  # noqa: E402


class PlayerZipError(Exception):
    pass


def install_text(template_path, version):
    with open(template_path, encoding="utf-8", newline="") as template:
        lines = template.read().splitlines()
    text = "\r\n".join(line.replace("@PROJECT_VERSION@", version) for line in lines) + "\r\n"
    left = re.search(r"@[A-Za-z_]+@", text)
    if left:
        raise PlayerZipError(f"{template_path}: {left.group(0)} is not filled in here")
    return text


def main():
    options = release_zip.read_options(__doc__, "--dll")

    project = msvc_project.Project(options.project)
    name = os.path.splitext(os.path.basename(project.path))[0]
    version = read_version.read_version(os.path.join(project.folder, "plugin", "version.h"))
    dll = options.dll or os.path.join(project.folder, "plugins", f"{name}.dll")
    if not os.path.isfile(dll):
        raise PlayerZipError(f"no {dll}: build {name}.sln first, or name the library with --dll")

    template = os.path.join(project.folder, "cmake", f"{name}-install.txt.in")
    entries = [
        (f"{name}-install.txt", install_text(template, version).encode("utf-8")),
        (f"plugins/{name}.dll", release_zip.read_bytes(dll)),
    ]
    licence, notices = release_zip.licence_files(project.folder)
    entries.append((f"{name}-LICENSE.txt", release_zip.crlf(release_zip.read_bytes(licence))))
    entries.append((f"{name}-THIRD_PARTY_NOTICES.txt", release_zip.crlf(release_zip.read_bytes(notices))))
    for line in project.field("data"):
        path, destination = line.split("\t")
        folder = destination.strip("/")
        if not folder or folder.startswith(".") or os.path.isabs(destination):
            raise PlayerZipError(f"{project.path}: {path} has no folder of the host's to go to ({destination!r})")
        entries.append((f"{folder}/{os.path.basename(path)}", release_zip.read_bytes(path)))
    entries.sort()

    output = os.path.join(options.output, f"{name}-{version}-win64.zip")
    release_zip.write_zip(output, entries)
    print(output)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (msvc_project.ProjectError, read_version.VersionError, PlayerZipError, OSError) as error:
        sys.exit(f"make-player-zip: {error}")
