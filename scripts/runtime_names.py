#!/usr/bin/env python3
"""Of the names a link left unresolved, prints those no runtime defines.

usage: scripts/runtime_names.py C_RUNTIME_NAMES THREAD_LAYER_NAMES < UNRESOLVED

UNRESOLVED holds decorated names, one a line. C_RUNTIME_NAMES holds the names
defined by the import libraries of what MSVC's C runtime exports (the
Universal CRT and vcruntime140) and of the Windows libraries every Visual
Studio project links (kernel32, user32), as llvm-nm lists mingw-w64's
libraries; a name is in it when it or its __imp_ form is listed, since
mingw-w64 keeps only the __imp_ form of the functions its own libmingwex
replaces (pow, cosf, ...). mingw-w64's own libraries (libmingwex,
libmingw32, winpthread) are not the runtime: usleep, gettimeofday or
asprintf link here and are missing from MSVC's runtime, so a call to one
fails.

The objects are compiled against libstdc++, whose inline code calls what
MSVC's standard library does not: the POSIX thread functions of its thread
layer (THREAD_LAYER_NAMES: the functions gthr-default.h wraps), and, as
mingw-w64's headers route C's stdio to replacements of their own, __mingw_X
for a C runtime function X. Both are counted as the standard library's. So
are the names the MSVC compiler itself calls (exception handling, stack
probes, pure virtual calls), those the runtime's startup code or the linker
defines, and, decorated, every name of namespace std, the global operator
new or delete, or type_info: Debian has no import library of MSVC's C++
library (msvcp140), and libstdc++'s names are not MSVC's anyway.

What that leaves unchecked: that a standard C++ function or class the
plugin uses exists in MSVC's library (a libstdc++ extension would pass, in
namespace std or __gnu_cxx), that a POSIX thread function the plugin called
itself, or a __mingw_ function, would be missing (both are taken for
libstdc++'s), and how inline functions of MSVC's own headers resolve.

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


def read_names(path):
    with open(path, encoding="utf-8") as listing:
        return {line.strip() for line in listing if line.strip()}


def main(arguments):
    if len(arguments) != 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    c_runtime = {name[len("__imp_") :] if name.startswith("__imp_") else name for name in read_names(arguments[0])}
    thread_layer = read_names(arguments[1])
    unresolved = sorted({line.strip() for line in sys.stdin if line.strip()})
    undecided = []
    for name in unresolved:
        bare = name[len("__imp_") :] if name.startswith("__imp_") else name
        if bare in c_runtime or bare in COMPILER_SUPPORT or bare in thread_layer:
            continue
        if bare.startswith("__mingw_") and bare[len("__mingw_") :] in c_runtime:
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
