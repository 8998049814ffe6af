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
# Set without a condition: only the guard that keeps msbuild's command-line
# properties over the project's own assignments lets /p:Sdk=... through.
ASSIGNED = """
  <PropertyGroup>
    <Sdk>sdk</Sdk>
    <ExternalIncludePath>$(Sdk)\\include;$(ExternalIncludePath)</ExternalIncludePath>
  </PropertyGroup>"""
LATER = """
  <PropertyGroup><Level>1</Level></PropertyGroup>
  <ItemDefinitionGroup>
    <ClCompile><PreprocessorDefinitions>LEVEL=$(Level);%(PreprocessorDefinitions)</PreprocessorDefinitions></ClCompile>
  </ItemDefinitionGroup>
  <ItemDefinitionGroup Condition="'$(Checked)' == 'true'">
    <ClCompile><PreprocessorDefinitions>CHECKED;%(PreprocessorDefinitions)</PreprocessorDefinitions></ClCompile>
  </ItemDefinitionGroup>
  <ItemGroup><ClCompile Include="src\\checked.cpp" Condition="'$(Checked)' == 'true'" /></ItemGroup>
  <PropertyGroup><Level>2</Level><Checked>true</Checked></PropertyGroup>"""
IMPORTED = """
  <Import Project="sub\\extra.props" />
  <ItemDefinitionGroup>
    <ClCompile><PreprocessorDefinitions>MORE=$(More)</PreprocessorDefinitions></ClCompile>
  </ItemDefinitionGroup>"""
# sub/extra.props, which IMPORTED imports, and the file it imports beside it.
SHARED_FILES = {
    "sub/extra.props": HEAD + """
  <Import Project="more.props" />
  <ItemGroup>
    <ClCompile Include="src\\b.cpp" />
    <PluginData Include="settings\\b.set"><Destination>plugins\\</Destination></PluginData>
  </ItemGroup>
</Project>
""",
    "sub/more.props": HEAD + "<PropertyGroup><More>yes</More></PropertyGroup></Project>\n",
}


def runtime(configuration_type, character_set, runtime_library, use_debug_libraries="false"):
    definition = f"<ClCompile><RuntimeLibrary>{runtime_library}</RuntimeLibrary></ClCompile>" if runtime_library else ""
    return f"""
  <PropertyGroup>
    <ConfigurationType>{configuration_type}</ConfigurationType>
    <CharacterSet>{character_set}</CharacterSet>
    <UseDebugLibraries>{use_debug_libraries}</UseDebugLibraries>
  </PropertyGroup>
  <ItemDefinitionGroup>{definition}</ItemDefinitionGroup>"""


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
    ("a command-line property wins over the project", ASSIGNED, "Release", {"Sdk": "/sdk"},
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
    # MSBuild's passes: every property first, then item definitions, then items.
    ("item definitions read a property's last value", LATER, "Release", {}, "defines", ["CHECKED", "LEVEL=2"]),
    ("items read a property's last value", LATER, "Release", {}, "sources", ["{root}/src/checked.cpp"]),
    ("an imported file's items are relative to the project", IMPORTED, "Release", {}, "sources",
     ["{root}/src/b.cpp"]),
    ("an imported file's data is relative to the project", IMPORTED, "Release", {}, "data",
     ["{root}/settings/b.set\tplugins/"]),
    ("an import in an imported file is relative to that file", IMPORTED, "Release", {}, "defines", ["MORE=yes"]),
    # What it cannot evaluate.
    ("a property function", "<PropertyGroup><A>$([System.DateTime]::Now)</A></PropertyGroup>", "Release", {},
     "defines", "a property function in '$([System.DateTime]::Now)' is not read here"),
    ("an item list", "<PropertyGroup><A>@(ClCompile)</A></PropertyGroup>", "Release", {}, "defines",
     "an item list in '@(ClCompile)' is not read here"),
    ("a property's member", "<PropertyGroup><A>x</A><B>$(A.Length)</B></PropertyGroup>", "Release", {},
     "defines", "'$(A.Length)' in '$(A.Length)' is not read here"),
    ("another metadata's value",
     "<ItemDefinitionGroup><ClCompile><PreprocessorDefinitions>%(AdditionalIncludeDirectories)"
     "</PreprocessorDefinitions></ClCompile></ItemDefinitionGroup>", "Release", {}, "defines",
     "a metadata reference"),
    ("a wildcard", "<ItemGroup><ClCompile Include=\"src\\*.cpp\" /></ItemGroup>", "Release", {}, "sources",
     "names more than one file"),
    ("one source's own defines",
     "<ItemGroup><ClCompile Include=\"a.cpp\"><PreprocessorDefinitions>X</PreprocessorDefinitions></ClCompile>"
     "</ItemGroup>", "Release", {}, "sources", "a.cpp sets PreprocessorDefinitions of its own"),
    ("a forced include",
     "<ItemDefinitionGroup><ClCompile><ForcedIncludeFiles>x.h</ForcedIncludeFiles></ClCompile>"
     "</ItemDefinitionGroup>", "Release", {}, "defines", "ClCompile ForcedIncludeFiles is not read here"),
    # What MSBuild and cl define on their own.
    ("a DLL on the default runtime (/MD)", runtime("DynamicLibrary", "NotSet", ""), "Release", {},
     "implied-defines", ["_WINDLL", "_MT", "_DLL"]),
    ("a Unicode program on the debug libraries (/MDd)", runtime("Application", "Unicode", "", "true"), "Release",
     {}, "implied-defines", ["UNICODE", "_UNICODE", "_MT", "_DLL", "_DEBUG"]),
    ("a multi-byte static library on /MTd", runtime("StaticLibrary", "MultiByte", "MultiThreadedDebug"),
     "Release", {}, "implied-defines", ["_MBCS", "_MT", "_DEBUG"]),
    ("a runtime library it does not know", runtime("DynamicLibrary", "NotSet", "MultiThreadedDll2"), "Release",
     {}, "implied-defines", "RuntimeLibrary 'MultiThreadedDll2' is not read here"),
]


def expected_line(line, root):
    """A path as the script prints it; a data line's destination as written."""
    path, tab, destination = line.partition("\t")
    return os.path.normpath(path.format(root=root)) + tab + destination


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        for relative, content in SHARED_FILES.items():
            os.makedirs(os.path.dirname(os.path.join(root, relative)), exist_ok=True)
            with open(os.path.join(root, relative), "w", encoding="utf-8") as shared:
                shared.write(content)
        for number, (name, body, configuration, properties, field, expected) in enumerate(CASES):
            path = os.path.join(root, f"case{number}.vcxproj")
            with open(path, "w", encoding="utf-8") as project:
                project.write(HEAD + body + "</Project>\n")
            try:
                got = msvc_project.Project(path, configuration, overrides=properties).field(field)
            except msvc_project.ProjectError as error:
                got = str(error)
            if isinstance(expected, list):
                expected = [expected_line(line, root) for line in expected]
                passed = got == expected
            else:
                passed = isinstance(got, str) and expected in got
            print(f"msvc_project: {'ok     ' if passed else 'FAILED '} {name}" + ("" if passed else f": got {got!r}, expected {expected!r}"))
            failures += not passed
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
