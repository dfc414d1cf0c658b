"""The web build's compiler launcher: each C++ file is compiled with catching allowed in the
functions that catch, and in no other.

The exceptions of the web build are JavaScript's (docs/web.md). In a function that is allowed
to catch, every call that may throw goes out to JavaScript and back through an invoke wrapper,
so that a throw can be caught there or a destructor run on the way up. The program's code and
most of the stand-ins' catch nothing, yet nearly every function has a local with a destructor:
left to itself, the build makes about 80 of these trips in a tap of the lock button, and they
are a fifth of the WebAssembly. So the file is first compiled to the optimised IR it will be
compiled from (the same options: the same inlining), the functions there that begin a catch are
named, and the file is compiled with catching allowed in those alone (emscripten's
EXCEPTION_CATCHING_ALLOWED, which the compiler applies function by function).

What it changes: an exception still reaches every catch it reached before, but on its way up
through a function that does not catch, that function's locals are not destroyed. In this build
an exception ends the run (the page starts a new module for the next one) or is caught where it
began, below a few calls whose locals hold memory and files (a string read from the program's
memory, a line of a script, a damaged resource, a device that cannot open): what is lost is that
memory. A function whose locals must be undone on the way up for the run to go on undoes them in
a catch of its own (catch (...) { undo; throw; }), which makes it one that catches.

  catchers.py COMPILER ARGUMENTS...      as CMAKE_CXX_COMPILER_LAUNCHER
  catchers.py --scan FILE.ll             prints the functions of the IR that catch

The list of each object is kept beside it, OBJECT.catchers, one mangled name a line.
"""

import os
import re
import subprocess
import sys

# A name that no function has: an empty list would allow catching everywhere.
NOBODY = "latchet_no_function_catches_here"

_DEFINE = re.compile(r'^define [^@]*@("(?:[^"\\]|\\.)*"|[-\w$.]+)\(')


def catchers(ir_lines):
    """The functions of the IR that begin a catch: a handler calls __cxa_begin_catch there. A
    landing pad that only runs destructors, or only ends the process for an exception that
    leaves a noexcept function (which calls __clang_call_terminate), begins none."""
    found = []
    current = None
    catches = False
    for line in ir_lines:
        match = _DEFINE.match(line)
        if match:
            current = match.group(1)
            if current.startswith('"'):
                current = current[1:-1]
            catches = False
        elif current is not None:
            if line.startswith("}"):
                if catches:
                    found.append(current)
                current = None
            elif "@__cxa_begin_catch(" in line:
                catches = True
    return found


def _scan_arguments(arguments, ir_file):
    """The compile's arguments, writing the optimised IR to ir_file instead of the object and
    no dependency file."""
    scan = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument in ("-MT", "-MF", "-MQ", "-o"):
            skip = True
            continue
        if argument in ("-MD", "-MMD", "-c"):
            continue
        scan.append(argument)
    return scan + ["-S", "-emit-llvm", "-o", ir_file]


def compile_with_catchers(arguments):
    if "-c" not in arguments or "-o" not in arguments:
        return subprocess.call(arguments)
    output = arguments[arguments.index("-o") + 1]
    ir_file = output + ".catchers.ll"
    list_file = output + ".catchers"
    # What the compiler says of the file is said once, by the compile that makes the object;
    # the scan's own words are shown only when it fails.
    scan = subprocess.run(_scan_arguments(arguments, ir_file), stderr=subprocess.PIPE)
    if scan.returncode != 0:
        sys.stderr.buffer.write(scan.stderr)
        return scan.returncode
    try:
        with open(ir_file, encoding="utf-8", errors="replace") as ir:
            names = catchers(ir)
    finally:
        os.remove(ir_file)
    with open(list_file, "w", encoding="utf-8") as listing:
        listing.write("\n".join(names or [NOBODY]) + "\n")
    return subprocess.call(arguments + ["-sEXCEPTION_CATCHING_ALLOWED=@" + list_file])


def main(argv):
    if len(argv) == 3 and argv[1] == "--scan":
        with open(argv[2], encoding="utf-8", errors="replace") as ir:
            print("\n".join(catchers(ir)))
        return 0
    if len(argv) < 2:
        sys.stderr.write("catchers.py: usage: catchers.py COMPILER ARGUMENTS... | --scan FILE.ll\n")
        return 2
    return compile_with_catchers(argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
