#!/usr/bin/env python3
"""Fails when the Visual Studio project and CMake's module compile different
plugin sources, or the project's headers are not the plugin's.

usage: msvc_project_drift.py PROJECT.vcxproj CMAKE_SOURCES SOURCE_DIR [STAND_IN_SOURCE]...

CMAKE_SOURCES lists, one a line, what CMake compiles into the module (the
sources of tallowmere_core and Tallowmere), paths relative to SOURCE_DIR or
absolute; object files in it are ignored, and so are the stand-in SDK's own
sources, which the host's SDK replaces. The project must compile exactly the
rest, plus the host's Dear ImGui from $(HostImGuiDir), and list as ClInclude
exactly the headers in the folders it compiles from and in hostsdk/, so that
the source zip, which takes the project's files, holds them all.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import msvc_project  # noqa: E402


def main(arguments):
    if len(arguments) < 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    project_path, cmake_list, source_dir = arguments[:3]
    stand_in = {os.path.normpath(os.path.join(source_dir, path)) for path in arguments[3:]}
    project = msvc_project.Project(project_path)
    relative = lambda path: os.path.relpath(path, source_dir)  # noqa: E731

    with open(cmake_list, encoding="utf-8") as listing:
        cmake = {
            os.path.normpath(os.path.join(source_dir, line.strip()))
            for line in listing
            if line.strip().endswith((".cpp", ".cc", ".c"))
        }
    cmake -= stand_in
    compiled = set(project.field("sources"))
    problems = []
    for path in sorted(cmake - compiled):
        problems.append(f"compiled by CMake's module, not by {os.path.basename(project_path)}: {relative(path)}")
    for path in sorted(compiled - cmake):
        problems.append(f"compiled by {os.path.basename(project_path)}, not by CMake's module: {relative(path)}")

    imgui_dir = os.path.normpath(msvc_project._windows_path(project.properties["HostImGuiDir"]))
    for path in project.field("generated-sources"):
        if os.path.dirname(path) != imgui_dir:
            problems.append(f"compiled from outside the host's Dear ImGui: {path}")

    folders = {os.path.dirname(path) for path in compiled} | {os.path.join(source_dir, "hostsdk")}
    on_disk = {
        os.path.normpath(os.path.join(folder, name))
        for folder in folders
        for name in os.listdir(folder)
        if name.endswith((".h", ".hpp"))
    }
    listed = set(project.field("headers"))
    for path in sorted(on_disk - listed):
        problems.append(f"a header the project does not list: {relative(path)}")
    for path in sorted(listed - on_disk):
        problems.append(f"a header the project lists that is not there: {relative(path)}")

    for problem in problems:
        print(f"msvc_project_drift: {problem}")
    if problems:
        return 1
    print(
        f"msvc_project_drift: {len(compiled)} plugin sources, {len(listed)} headers "
        f"and the host's Dear ImGui, the same in CMake and {os.path.basename(project_path)}"
    )
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except msvc_project.ProjectError as error:
        print(f"msvc_project_drift: {error}")
        sys.exit(1)
