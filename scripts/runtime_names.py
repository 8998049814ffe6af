#!/usr/bin/env python3
"""Of the names a link left unresolved, prints those no runtime defines.

usage: scripts/runtime_names.py RUNTIME_NAMES < UNRESOLVED

UNRESOLVED holds decorated names, one a line. RUNTIME_NAMES holds the names
the C runtime and Windows' system libraries define (as llvm-nm lists them for
mingw-w64's import and runtime libraries). A name is the runtime's when it is
listed there, when it is one the MSVC compiler itself calls (exception
handling, stack probes, pure virtual calls) or the runtime's startup code
or the linker defines, or, decorated, when it names
something of namespace std, the global operator new or delete, or type_info.
Every other name is printed as 'decorated<TAB>demangled': a function the
plugin calls that nothing here defines.
"""

import subprocess
import sys

# What the MSVC compiler calls on its own, what its runtime's startup code
# (linked statically into every DLL) defines, and what the linker defines.
COMPILER_SUPPORT = {
    "__ImageBase",
    "atexit",
    "_CxxThrowException",
    "__CxxFrameHandler3",
    "__CxxFrameHandler4",
    "__std_terminate",
    "__std_exception_copy",
    "__std_exception_destroy",
    "__chkstk",
    "_fltused",
    "_purecall",
    "__security_cookie",
    "__security_check_cookie",
    "__GSHandlerCheck",
    "_Init_thread_header",
    "_Init_thread_footer",
    "_Init_thread_epoch",
    "_tls_index",
    "__C_specific_handler",
}

RUNTIME_SCOPES = ("std::", "__gnu_cxx::", "type_info::", "operator new", "operator delete")


def qualified_name(demangled):
    """The function or object a demangled name stands for, without its type:
    the last word before the parameter list, outside template brackets."""
    depth = 0
    words = [""]
    index = 0
    while index < len(demangled):
        character = demangled[index]
        if demangled.startswith("operator()", index):
            words[-1] += "operator()"
            index += len("operator()")
            continue
        if character == "<":
            depth += 1
        elif character == ">":
            depth -= 1
        elif depth == 0 and character == "(":
            break
        if depth == 0 and character == " " and not words[-1].endswith("operator"):
            words.append("")
        else:
            words[-1] += character
        index += 1
    words = [word for word in words if word]
    return words[-1] if words else demangled


def demangle(names):
    if not names:
        return {}
    output = subprocess.run(
        ["llvm-undname-14", "--"] + names, capture_output=True, text=True, check=False
    ).stdout.splitlines()
    # llvm-undname prints each name, then what it reads as, then a blank line.
    demangled = {}
    lines = [line for line in output if line.strip()]
    for position in range(0, len(lines) - 1, 2):
        demangled[lines[position]] = lines[position + 1]
    return demangled


def main(arguments):
    if len(arguments) != 1:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    with open(arguments[0], encoding="utf-8") as listing:
        runtime = {line.strip() for line in listing if line.strip()}
    unresolved = sorted({line.strip() for line in sys.stdin if line.strip()})
    plain = [name for name in unresolved if name.startswith("__imp_")]
    undecided = []
    for name in unresolved:
        bare = name[len("__imp_") :] if name in plain else name
        if name in runtime or bare in runtime or bare in COMPILER_SUPPORT:
            continue
        undecided.append(bare)
    demangled = demangle([name for name in undecided if name.startswith("?")])
    for name in undecided:
        readable = demangled.get(name, name)
        if name.startswith("?") and qualified_name(readable).startswith(RUNTIME_SCOPES):
            continue
        print(f"{name}\t{readable}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
