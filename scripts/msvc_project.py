#!/usr/bin/env python3
"""Reads what a Visual Studio C++ project compiles, for the checks on Linux.

usage: scripts/msvc_project.py PROJECT.vcxproj [--configuration NAME]
                               [--property NAME=VALUE]... FIELD

prints FIELD, one value a line:
  sources           the project's own .cpp files (paths under its folder)
  generated-sources the .cpp files it names through a property, such as the
                    host's Dear ImGui, unpacked at build time
  headers           its ClInclude files
  data              its PluginData files, each as 'path<TAB>destination'
  files             every file of the project itself: the project, the
                    .props it imports and the .sln beside it
  includes          AdditionalIncludeDirectories
  external-includes ExternalIncludePath (headers whose warnings are off)
  defines           PreprocessorDefinitions
  implied-defines   what MSBuild and cl add to them on their own (below)
  standard          the language standard as a compiler flag (c++17)
  warnings-as-errors
                    TreatWarningAsError of the project's own code (true/false)

The project is evaluated as MSBuild evaluates it, for x64 and the
configuration (Release by default), in MSBuild's passes:
  1. properties and imports, in file order, each import read in place, its
     own imports relative to its folder; `--property` ones are as on
     msbuild's command line (nothing in the project can change them);
  2. item definitions, in file order, after every property is set: a
     condition or a value reads a property's final value, wherever in the
     file it is set; metadata accumulates through %(Name);
  3. items, in file order, likewise; a relative path names a file under the
     project's folder, even when the item is in an imported file (MSBuild
     interprets an imported file's relative paths against the importing
     project's folder).
Conditions may be '...' == '...' or != , joined by and/or. The imports of
Visual Studio's own .props and .targets are skipped, and Target elements,
which only run at build time. Anything else is an error: a property function
$([...]), an item list @(...), any other $(...) form, a metadata reference
other than %(Name) in Name's own definition, wildcards, Remove/Update/Exclude,
and compile settings the checks do not pass on (forced includes, undefines,
a source's own defines or include folders). So the checks never read a
project otherwise than MSBuild would. Paths come out with forward slashes,
absolute.

Implied defines: MSBuild's C++ props add _WINDLL to a DynamicLibrary's
PreprocessorDefinitions, and UNICODE and _UNICODE for CharacterSet Unicode
or _MBCS for MultiByte; cl itself defines _MT for every RuntimeLibrary, _DLL
for /MD and /MDd, _DEBUG for /MTd and /MDd (RuntimeLibrary, when unset,
follows UseDebugLibraries as Visual Studio's props do). Those are modelled.
Not modelled: what cl defines whatever the project says (_MSC_VER, _WIN64,
_M_X64, _CPPRTTI, _CPPUNWIND, __cplusplus), which each compiler of the
checks defines its own way or not at all.
"""

import os
import re
import sys
import xml.etree.ElementTree as ElementTree

NAMESPACE = "{http://schemas.microsoft.com/developer/msbuild/2003}"

# Properties Visual Studio's own .props define or the environment supplies,
# which the project may read before setting them.
EMPTY_UNLESS_SET = {"ExternalIncludePath", "APPDATA"}

STANDARDS = {"stdcpp14": "c++14", "stdcpp17": "c++17", "stdcpp20": "c++20"}

CONFIGURATION_TYPE_DEFINES = {
    "": [],  # Visual Studio's default, Application
    "Application": [],
    "DynamicLibrary": ["_WINDLL"],
    "StaticLibrary": [],
    "Utility": [],
    "Makefile": [],
}
CHARACTER_SET_DEFINES = {"": [], "NotSet": [], "Unicode": ["UNICODE", "_UNICODE"], "MultiByte": ["_MBCS"]}
RUNTIME_LIBRARY_DEFINES = {
    "MultiThreaded": ["_MT"],
    "MultiThreadedDebug": ["_MT", "_DEBUG"],
    "MultiThreadedDLL": ["_MT", "_DLL"],
    "MultiThreadedDebugDLL": ["_MT", "_DLL", "_DEBUG"],
}

# Compile settings the checks do not pass to their compilers: in a
# definition they would be silently dropped, on a single source even more so.
UNREAD_COMPILE_SETTINGS = {"ForcedIncludeFiles", "UndefinePreprocessorDefinitions", "UndefineAllPreprocessorDefinitions"}
PER_SOURCE_SETTINGS = {"PreprocessorDefinitions", "AdditionalIncludeDirectories", "LanguageStandard", "RuntimeLibrary"}


class ProjectError(Exception):
    pass


def _windows_path(text):
    return text.replace("\\", "/")


class Project:
    def __init__(self, path, configuration="Release", platform="x64", overrides=None):
        self.path = os.path.abspath(path)
        self.folder = os.path.dirname(self.path)
        self.overrides = dict(overrides or {})
        self.properties = {
            "Configuration": configuration,
            "Platform": platform,
            "MSBuildProjectDirectory": self.folder,
            "ProjectDir": self.folder + "/",
            "SolutionDir": "",
            "IntDir": platform + "/" + configuration + "/",
            "VCTargetsPath": "",
        }
        self.properties.update(self.overrides)
        self.metadata = {}  # item type -> {name: value}
        self.items = {}  # item type -> [(include, metadata)]
        self.imported = [self.path]
        self._evaluate()

    # --- Evaluation ---------------------------------------------------------
    def _evaluate(self):
        self.definition_groups = []  # (element, file), for the second pass
        self.item_groups = []  # (element, file), for the third pass
        self._read_properties(self.path)
        for group, this_file in self.definition_groups:
            if self.holds(group, this_file):
                self._define(group, this_file)
        for group, this_file in self.item_groups:
            if self.holds(group, this_file):
                self._add_items(group, this_file)

    def expand(self, text, this_file, unset_is_empty=False):
        if "@(" in text:
            raise ProjectError(f"{this_file}: an item list in {text!r} is not read here")
        if "$([" in text:
            raise ProjectError(f"{this_file}: a property function in {text!r} is not read here")

        def replace(match):
            name = match.group(1)
            if name == "MSBuildThisFileDirectory":
                return os.path.dirname(this_file) + "/"
            if name in self.properties:
                return self.properties[name]
            if name in EMPTY_UNLESS_SET or unset_is_empty:
                return ""
            raise ProjectError(f"{this_file}: $({name}) is never set")

        simple = r"\$\(\s*([A-Za-z_][A-Za-z0-9_-]*)\s*\)"
        leftover = re.search(r"\$\([^)]*\)?", re.sub(simple, "", text))
        if leftover:
            raise ProjectError(f"{this_file}: {leftover.group(0)!r} in {text!r} is not read here")
        return re.sub(simple, replace, text)

    def _no_metadata(self, text, this_file):
        if "%(" in text:
            raise ProjectError(f"{this_file}: a metadata reference in {text!r} is not read here")
        return text

    def holds(self, element, this_file):
        condition = element.get("Condition")
        if condition is None:
            return True
        # A condition asks whether a property is set, so an unset one reads
        # as empty there; anywhere else it is a mistake.
        expanded = self.expand(self._no_metadata(condition, this_file), this_file, unset_is_empty=True)
        tokens = re.findall(r"'[^']*'|==|!=|\band\b|\bor\b|\S+", expanded)
        # A flat list: comparison (and|or comparison)*, evaluated left to right
        # with 'and' binding tighter, as MSBuild does.
        terms, joins = [], []
        index = 0
        while index < len(tokens):
            try:
                left, operator, right = tokens[index : index + 3]
            except ValueError:
                raise ProjectError(f"{this_file}: cannot read condition {condition!r}")
            if not (left.startswith("'") and right.startswith("'") and operator in ("==", "!=")):
                raise ProjectError(f"{this_file}: cannot read condition {condition!r}")
            equal = left[1:-1].lower() == right[1:-1].lower()
            terms.append(equal if operator == "==" else not equal)
            index += 3
            if index < len(tokens):
                if tokens[index] not in ("and", "or"):
                    raise ProjectError(f"{this_file}: cannot read condition {condition!r}")
                joins.append(tokens[index])
                index += 1
        if not terms:
            raise ProjectError(f"{this_file}: cannot read condition {condition!r}")
        any_true, all_true = False, terms[0]
        for join, term in zip(joins, terms[1:]):
            if join == "and":
                all_true = all_true and term
            else:
                any_true, all_true = any_true or all_true, term
        return any_true or all_true

    def _read_properties(self, path):
        """The first pass over one file: its properties and imports in order;
        item definitions and items are kept for the passes after it."""
        try:
            root = ElementTree.parse(path).getroot()
        except (OSError, ElementTree.ParseError) as error:
            raise ProjectError(f"{path}: {error}")
        for element in root:
            tag = element.tag.replace(NAMESPACE, "")
            if tag in ("Target", "ProjectExtensions"):
                continue
            if tag == "ItemDefinitionGroup":
                self.definition_groups.append((element, path))
            elif tag == "ItemGroup":
                self.item_groups.append((element, path))
            elif tag == "Import":
                if self.holds(element, path):
                    self._import(element, path)
            elif tag == "PropertyGroup":
                if not self.holds(element, path):
                    continue
                for child in element:
                    if self.holds(child, path):
                        name = child.tag.replace(NAMESPACE, "")
                        if name not in self.overrides:
                            text = self._no_metadata(child.text or "", path)
                            self.properties[name] = self.expand(text, path)
            else:
                raise ProjectError(f"{path}: <{tag}> is not read here")

    def _define(self, group, this_file):
        for definition in group:
            if not self.holds(definition, this_file):
                continue
            item_type = definition.tag.replace(NAMESPACE, "")
            known = self.metadata.setdefault(item_type, {})
            for child in definition:
                if not self.holds(child, this_file):
                    continue
                name = child.tag.replace(NAMESPACE, "")
                if item_type == "ClCompile" and name in UNREAD_COMPILE_SETTINGS:
                    raise ProjectError(f"{this_file}: ClCompile {name} is not read here")
                value = self.expand(child.text or "", this_file)
                value = value.replace(f"%({name})", known.get(name, ""))
                known[name] = self._no_metadata(value, this_file)

    def _add_items(self, group, this_file):
        for item in group:
            if not self.holds(item, this_file):
                continue
            item_type = item.tag.replace(NAMESPACE, "")
            for attribute in ("Remove", "Update", "Exclude"):
                if item.get(attribute) is not None:
                    raise ProjectError(f"{this_file}: {attribute} on <{item_type}> is not read here")
            include = self._no_metadata(item.get("Include") or "", this_file)
            if any(wildcard in include for wildcard in "*?;"):
                raise ProjectError(f"{this_file}: <{item_type} Include={include!r}> names more than one file")
            metadata = {
                child.tag.replace(NAMESPACE, ""): self._no_metadata(self.expand(child.text or "", this_file), this_file)
                for child in item
                if self.holds(child, this_file)
            }
            generated = "$(" in include
            if item_type == "ClCompile" and not generated and PER_SOURCE_SETTINGS & metadata.keys():
                raise ProjectError(
                    f"{this_file}: {include} sets {', '.join(sorted(PER_SOURCE_SETTINGS & metadata.keys()))} "
                    "of its own, which is not read here"
                )
            self.items.setdefault(item_type, []).append((include, metadata, this_file))

    def _import(self, element, this_file):
        raw = element.get("Project")
        if raw.startswith("$(VCTargetsPath)"):
            return
        # The Import's own path is relative to the file that holds it.
        target = os.path.normpath(
            os.path.join(os.path.dirname(this_file), _windows_path(self.expand(raw, this_file)))
        )
        self.imported.append(target)
        self._read_properties(target)

    # --- What the checks ask ---------------------------------------------
    def _item_paths(self, item_type, generated):
        paths = []
        for include, _metadata, this_file in self.items.get(item_type, []):
            # Relative to the project's folder, wherever the item is written.
            if ("$(" in include) != generated:
                continue
            expanded = _windows_path(self.expand(include, this_file))
            paths.append(os.path.normpath(os.path.join(self.folder, expanded)))
        return paths

    def _list(self, text):
        values = []
        for value in text.split(";"):
            value = value.strip()
            if value:
                values.append(value)
        return values

    def _folders(self, text):
        return [
            os.path.normpath(os.path.join(self.folder, _windows_path(folder)))
            for folder in self._list(text)
        ]

    def _implied_defines(self, compile_settings):
        def pick(table, setting, value):
            if value not in table:
                raise ProjectError(f"{self.path}: {setting} {value!r} is not read here")
            return table[value]

        runtime = compile_settings.get("RuntimeLibrary", "").strip()
        if not runtime:
            debug = self.properties.get("UseDebugLibraries", "").strip().lower() == "true"
            runtime = "MultiThreadedDebugDLL" if debug else "MultiThreadedDLL"
        return (
            pick(CONFIGURATION_TYPE_DEFINES, "ConfigurationType", self.properties.get("ConfigurationType", "").strip())
            + pick(CHARACTER_SET_DEFINES, "CharacterSet", self.properties.get("CharacterSet", "").strip())
            + pick(RUNTIME_LIBRARY_DEFINES, "RuntimeLibrary", runtime)
        )

    def field(self, name):
        compile_settings = self.metadata.get("ClCompile", {})
        if name == "sources":
            return self._item_paths("ClCompile", generated=False)
        if name == "generated-sources":
            return self._item_paths("ClCompile", generated=True)
        if name == "headers":
            return self._item_paths("ClInclude", generated=False)
        if name == "data":
            return [
                os.path.normpath(os.path.join(self.folder, _windows_path(self.expand(include, this_file))))
                + "\t"
                + _windows_path(metadata.get("Destination", ""))
                for include, metadata, this_file in self.items.get("PluginData", [])
            ]
        if name == "files":
            solutions = sorted(
                os.path.join(self.folder, entry)
                for entry in os.listdir(self.folder)
                if entry.endswith(".sln")
            )
            return self.imported + solutions
        if name == "includes":
            return self._folders(compile_settings.get("AdditionalIncludeDirectories", ""))
        if name == "external-includes":
            return self._folders(self.properties.get("ExternalIncludePath", ""))
        if name == "defines":
            return self._list(compile_settings.get("PreprocessorDefinitions", ""))
        if name == "implied-defines":
            return self._implied_defines(compile_settings)
        if name == "standard":
            standard = compile_settings.get("LanguageStandard", "")
            if standard not in STANDARDS:
                raise ProjectError(f"{self.path}: LanguageStandard {standard!r} is not read here")
            return [STANDARDS[standard]]
        if name == "warnings-as-errors":
            value = compile_settings.get("TreatWarningAsError", "false").strip().lower()
            if value not in ("true", "false"):
                raise ProjectError(f"{self.path}: TreatWarningAsError {value!r} is not read here")
            return [value]
        raise ProjectError(f"no field {name}")


def main(arguments):
    configuration = "Release"
    overrides = {}
    positional = []
    index = 0
    while index < len(arguments):
        argument = arguments[index]
        if argument in ("--configuration", "--property") and index + 1 < len(arguments):
            value = arguments[index + 1]
            if argument == "--configuration":
                configuration = value
            else:
                name, equals, setting = value.partition("=")
                if not equals:
                    return usage()
                overrides[name] = setting
            index += 2
        else:
            positional.append(argument)
            index += 1
    if len(positional) != 2:
        return usage()
    try:
        project = Project(positional[0], configuration, overrides=overrides)
        for value in project.field(positional[1]):
            print(value)
    except ProjectError as error:
        print(f"msvc_project: {error}", file=sys.stderr)
        return 1
    return 0


def usage():
    print(__doc__.split("\n\n")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
