#!/usr/bin/env python3
"""Makes the zip of sources submitted to the host's plugin site.

usage: scripts/make-source-zip.py [--project PROJECT.vcxproj] [--version X.Y.Z] [--output FOLDER]

Writes <name>-<version>-source.zip (name: the project's, version: the line
in plugin/version.h beside it) holding what the site asks for and nothing
else: the solution, the project and the .props it imports, the sources and
headers it compiles, its data files (the settings page, the icon), the
licence and the third-party notices, and a README.txt for the moderators
saying how it builds. Everything is taken from
the project (scripts/msvc_project.py), so a file the build needs and the
project does not name is missing from the zip, and the check of the unpacked
zip (tests/host_sdk_check/source_zip.sh) fails. The zip is the same, byte
for byte, for the same files.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import msvc_project  # noqa: E402
import read_version  # noqa: E402
import release_zip  # noqa: E402

MSBUILD_LINE = (
    "msbuild /m /p:Configuration=Release /p:BakkesModPath=<folder holding bakkesmodsdk> "
    "/p:PostBuildEventUseInBuild=false {solution}"
)


def moderators_readme(name, version, solution, data, files):
    lines = [
        f"{name} {version}: the source of {name}.dll, for the plugin site",
        "",
        "How it builds",
        "",
        "Visual Studio 2022 (MSBuild, toolset v143), x64, against the host's SDK;",
        "no vcpkg, no other library, no post-build event, no host installed:",
        "",
        "  " + MSBUILD_LINE.format(solution=solution),
        "",
        "BakkesModPath is the folder that holds bakkesmodsdk\\ (a checkout of",
        "bakkesmodorg/BakkesModSDK); without it, the host's own folder,",
        "%APPDATA%\\bakkesmod\\bakkesmod. The build unpacks the SDK's imgui_bm.zip",
        "into build\\msvc\\ and compiles the host's Dear ImGui from it; the",
        "project's own code builds at warning level 4, its warnings shown but not",
        "fatal, so a newer compiler's new warning cannot fail the build.",
        "",
        "It writes, beside the solution:",
        "",
        f"  plugins\\{name}.dll, plugins\\{name}.pdb",
    ]
    lines += ["  " + (destination + os.path.basename(path)).replace("/", "\\") for path, destination in data]
    lines += ["", "What is in this zip", ""]
    lines += ["  " + path.replace("/", "\\") for path in files + ["README.txt"]]
    return "\r\n".join(lines) + "\r\n"


def main():
    options = release_zip.read_options(__doc__, "--version")

    project = msvc_project.Project(options.project)
    folder = project.folder
    name = os.path.splitext(os.path.basename(project.path))[0]
    if options.version:
        version = read_version.checked(options.version, "--version")
    else:
        version = read_version.read_version(os.path.join(folder, "plugin", "version.h"))
    data = [line.split("\t") for line in project.field("data")]
    paths = project.field("files") + project.field("sources") + project.field("headers")
    paths += [path for path, _destination in data]
    for path in release_zip.licence_files(folder):
        if not os.path.isfile(path):
            raise SystemExit(f"make-source-zip: {folder} has no {os.path.basename(path)}, which every release zip carries")
        paths.append(path)

    files = []
    for path in paths:
        relative = os.path.relpath(path, folder)
        if relative.startswith(".."):
            raise SystemExit(f"make-source-zip: {path} is outside {folder}")
        if not os.path.isfile(path):
            raise SystemExit(f"make-source-zip: {project.path} names {relative}, which is not there")
        files.append(relative.replace(os.sep, "/"))
    files = sorted(set(files))
    solutions = [path for path in files if path.endswith(".sln")]
    if len(solutions) != 1:
        raise SystemExit(f"make-source-zip: expected one .sln beside {project.path}, found {solutions}")

    output = os.path.join(options.output, f"{name}-{version}-source.zip")
    readme = moderators_readme(name, version, solutions[0], data, files)
    entries = [(relative, release_zip.read_bytes(os.path.join(folder, relative))) for relative in files]
    release_zip.write_zip(output, entries + [("README.txt", readme.encode("utf-8"))])
    print(output)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (msvc_project.ProjectError, read_version.VersionError) as error:
        sys.exit(f"make-source-zip: {error}")
