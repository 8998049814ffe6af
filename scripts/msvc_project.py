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
  standard          the language standard as a compiler flag (c++17)
  warnings-as-errors
                    TreatWarningAsError of the project's own code (true/false)

The project is evaluated as MSBuild does it for x64 and the configuration
(Release by default): properties in file order, `--property` ones as on
msbuild's command line (nothing in the project can change them),
ItemDefinitionGroup metadata accumulated through %(Name), conditions of the
form '...' == '...' / != joined by and/or, local imports inlined. The
imports of Visual Studio's own .props and .targets are skipped. Whatever
else is found is an error, so the checks never read a project otherwise than
MSBuild would. Paths come out with forward slashes, absolute.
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
        self._read(self.path)

    # --- Evaluation ---------------------------------------------------------
    def expand(self, text, this_file, unset_is_empty=False):
        def replace(match):
            name = match.group(1)
            if name == "MSBuildThisFileDirectory":
                return os.path.dirname(this_file) + "/"
            if name in self.properties:
                return self.properties[name]
            if name in EMPTY_UNLESS_SET or unset_is_empty:
                return ""
            raise ProjectError(f"{this_file}: $({name}) is never set")

        return re.sub(r"\$\(([A-Za-z_][A-Za-z0-9_]*)\)", replace, text)

    def holds(self, element, this_file):
        condition = element.get("Condition")
        if condition is None:
            return True
        # A condition asks whether a property is set, so an unset one reads
        # as empty there; anywhere else it is a mistake.
        expanded = self.expand(condition, this_file, unset_is_empty=True)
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
        any_true, all_true = False, terms[0]
        for join, term in zip(joins, terms[1:]):
            if join == "and":
                all_true = all_true and term
            else:
                any_true, all_true = any_true or all_true, term
        return any_true or all_true

    def _read(self, path):
        try:
            root = ElementTree.parse(path).getroot()
        except (OSError, ElementTree.ParseError) as error:
            raise ProjectError(f"{path}: {error}")
        for element in root:
            tag = element.tag.replace(NAMESPACE, "")
            if tag in ("Target", "ProjectExtensions"):
                continue
            if not self.holds(element, path):
                continue
            if tag == "Import":
                self._import(element, path)
            elif tag == "PropertyGroup":
                for child in element:
                    if self.holds(child, path):
                        name = child.tag.replace(NAMESPACE, "")
                        if name not in self.overrides:
                            self.properties[name] = self.expand(child.text or "", path)
            elif tag == "ItemDefinitionGroup":
                for definition in element:
                    if not self.holds(definition, path):
                        continue
                    item_type = definition.tag.replace(NAMESPACE, "")
                    known = self.metadata.setdefault(item_type, {})
                    for child in definition:
                        if not self.holds(child, path):
                            continue
                        name = child.tag.replace(NAMESPACE, "")
                        value = self.expand(child.text or "", path)
                        known[name] = value.replace(f"%({name})", known.get(name, ""))
            elif tag == "ItemGroup":
                for item in element:
                    if not self.holds(item, path):
                        continue
                    item_type = item.tag.replace(NAMESPACE, "")
                    metadata = {
                        child.tag.replace(NAMESPACE, ""): self.expand(child.text or "", path)
                        for child in item
                        if self.holds(child, path)
                    }
                    include = item.get("Include")
                    self.items.setdefault(item_type, []).append((include, metadata, path))
            else:
                raise ProjectError(f"{path}: <{tag}> is not read here")

    def _import(self, element, this_file):
        raw = element.get("Project")
        if raw.startswith("$(VCTargetsPath)"):
            return
        target = os.path.normpath(
            os.path.join(os.path.dirname(this_file), _windows_path(self.expand(raw, this_file)))
        )
        self.imported.append(target)
        self._read(target)

    # --- What the checks ask ---------------------------------------------
    def _item_paths(self, item_type, generated):
        paths = []
        for include, _metadata, this_file in self.items.get(item_type, []):
            if ("$(" in include) != generated:
                continue
            expanded = _windows_path(self.expand(include, this_file))
            paths.append(os.path.normpath(os.path.join(os.path.dirname(this_file), expanded)))
        return paths

    def _list(self, text):
        values = []
        for value in text.split(";"):
            value = value.strip()
            if value and not value.startswith("%("):
                values.append(value)
        return values

    def _folders(self, text):
        return [
            os.path.normpath(os.path.join(self.folder, _windows_path(folder)))
            for folder in self._list(text)
        ]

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
                os.path.normpath(os.path.join(os.path.dirname(this_file), _windows_path(include)))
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
