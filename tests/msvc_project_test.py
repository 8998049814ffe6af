#!/usr/bin/env python3
"""scripts/msvc_project.py reads a project as MSBuild would, or refuses it:
each case is a small project, a configuration, command-line properties, a
field and what it must read (or the error it must raise)."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import msvc_project  # noqa: E402

HEAD = '<Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003">'
DEFINES = """
  <ItemDefinitionGroup>
    <ClCompile><PreprocessorDefinitions>COMMON;%(PreprocessorDefinitions)</PreprocessorDefinitions></ClCompile>
  </ItemDefinitionGroup>
  <ItemDefinitionGroup Condition="'$(Configuration)|$(Platform)'=='Release|x64'">
    <ClCompile><PreprocessorDefinitions>NDEBUG;%(PreprocessorDefinitions)</PreprocessorDefinitions></ClCompile>
  </ItemDefinitionGroup>"""
DEFAULTED = """
  <PropertyGroup>
    <Sdk Condition="'$(Sdk)' == '' or '$(Sdk)' == '*Undefined*'">sdk</Sdk>
    <ExternalIncludePath>$(Sdk)\\include;$(ExternalIncludePath)</ExternalIncludePath>
  </PropertyGroup>"""
SOURCES = """
  <PropertyGroup><Unpacked>$(IntDir)unpacked\\</Unpacked></PropertyGroup>
  <ItemGroup>
    <ClCompile Include="src\\a.cpp" />
    <ClCompile Include="src\\debug_only.cpp" Condition="'$(Configuration)' == 'Debug'" />
    <ClCompile Include="$(Unpacked)lib.cpp" />
  </ItemGroup>"""

# name | project body | configuration | properties | field | expected lines, or the error's words
CASES = [
    ("Release's defines accumulate after the common ones", DEFINES, "Release", {}, "defines",
     ["NDEBUG", "COMMON"]),
    ("Debug takes only the common ones", DEFINES, "Debug", {}, "defines", ["COMMON"]),
    ("an unset property takes the project's default", DEFAULTED, "Release", {}, "external-includes",
     ["{root}/sdk/include"]),
    ("a command-line property wins over the project", DEFAULTED, "Release", {"Sdk": "/sdk"},
     "external-includes", ["/sdk/include"]),
    ("own sources, by configuration", SOURCES, "Release", {}, "sources", ["{root}/src/a.cpp"]),
    ("a source only Debug compiles", SOURCES, "Debug", {}, "sources",
     ["{root}/src/a.cpp", "{root}/src/debug_only.cpp"]),
    ("sources named through a property", SOURCES, "Release", {"Unpacked": "/u/"}, "generated-sources",
     ["/u/lib.cpp"]),
    ("a property never set", "<PropertyGroup><A>$(Missing)</A></PropertyGroup>", "Release", {}, "defines",
     "$(Missing) is never set"),
    ("a condition it cannot read", "<PropertyGroup Condition=\"Exists('x')\"><A>1</A></PropertyGroup>",
     "Release", {}, "defines", "cannot read condition"),
    ("an element it does not read", "<Choose></Choose>", "Release", {}, "defines", "<Choose> is not read here"),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        for number, (name, body, configuration, properties, field, expected) in enumerate(CASES):
            path = os.path.join(root, f"case{number}.vcxproj")
            with open(path, "w", encoding="utf-8") as project:
                project.write(HEAD + body + "</Project>\n")
            try:
                got = msvc_project.Project(path, configuration, overrides=properties).field(field)
            except msvc_project.ProjectError as error:
                got = str(error)
            if isinstance(expected, list):
                expected = [os.path.normpath(line.format(root=root)) for line in expected]
                passed = got == expected
            else:
                passed = isinstance(got, str) and expected in got
            print(f"msvc_project: {'ok     ' if passed else 'FAILED '} {name}" + ("" if passed else f": got {got!r}, expected {expected!r}"))
            failures += not passed
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
