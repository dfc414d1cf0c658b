"""The web build's compiler launcher (device/web/catchers.py): which functions of the IR catch,
and, compiled with emscripten, a catch that the optimiser inlined into its caller still catches
an exception that passed through a function left without landing pads."""

import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("LATCHET_SOURCE_DIR",
                        os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
sys.path.insert(0, os.path.join(SOURCE, "device", "web"))
import catchers  # noqa: E402

TYPED_CATCH = """\
define void @_Z6typedv() personality i8* bitcast (i32 (...)* @__gxx_personality_v0 to i8*) {
  %1 = landingpad { i8*, i32 }
          catch i8* bitcast (i8** @_ZTISt13runtime_error to i8*)
  %2 = call i8* @__cxa_begin_catch(i8* %0)
  ret void
}
"""
CATCH_ALL = """\
define internal fastcc void @"_ZZ4mainENK3$_0clEv"(i32 %0) unnamed_addr #1 personality i32 (...)* @__gxx_personality_v0 {
  %1 = landingpad { i8*, i32 }
          catch i8* null
  %2 = tail call i8* @__cxa_begin_catch(i8* %0) #3
  ret void
}
"""
CLEANUP_ONLY = """\
define void @_Z7cleanupv() personality i8* bitcast (i32 (...)* @__gxx_personality_v0 to i8*) {
  %1 = landingpad { i8*, i32 }
          cleanup
  resume { i8*, i32 } %1
}
"""
TERMINATE_ONLY = """\
define linkonce_odr hidden void @_ZN1SD2Ev(%struct.S* %0) comdat personality i32 (...)* @__gxx_personality_v0 {
  %2 = landingpad { i8*, i32 }
          catch i8* null
  %3 = extractvalue { i8*, i32 } %2, 0
  tail call void @__clang_call_terminate(i8* %3) #9
  unreachable
}
"""
DECLARATION = "declare i8* @__cxa_begin_catch(i8*) local_unnamed_addr\n"


class Scan(unittest.TestCase):
    def test_the_functions_that_begin_a_catch_are_named(self):
        cases = [
            ("a typed catch", TYPED_CATCH, ["_Z6typedv"]),
            ("a catch of all, its quoted name unquoted", CATCH_ALL, ["_ZZ4mainENK3$_0clEv"]),
            ("a landing pad that only destroys", CLEANUP_ONLY, []),
            ("the end of a noexcept function", TERMINATE_ONLY, []),
            ("a declaration outside every function", DECLARATION + CLEANUP_ONLY, []),
            ("each in its turn", CLEANUP_ONLY + TYPED_CATCH + TERMINATE_ONLY + CATCH_ALL,
             ["_Z6typedv", "_ZZ4mainENK3$_0clEv"]),
        ]
        for what, ir, expected in cases:
            with self.subTest(what):
                self.assertEqual(catchers.catchers(ir.splitlines(keepends=True)), expected)

    def test_the_scan_compiles_to_ir_in_place_of_the_object_and_writes_no_dependencies(self):
        arguments = ["em++", "-O3", "-MD", "-MT", "x.o", "-MF", "x.o.d", "-o", "x.o", "-c",
                     "x.cpp"]
        self.assertEqual(catchers._scan_arguments(arguments, "x.o.catchers.ll"),
                         ["em++", "-O3", "x.cpp", "-S", "-emit-llvm", "-o", "x.o.catchers.ll"])


class Compiled(unittest.TestCase):
    def test_an_inlined_catch_catches_through_a_function_without_landing_pads(self):
        fixture = os.path.join(SOURCE, "tests", "web", "catchers", "fixture.cpp")
        environment = dict(os.environ, NODE_PATH="/usr/share/nodejs")
        with tempfile.TemporaryDirectory(prefix="latchet-catchers-") as where:
            obj = os.path.join(where, "fixture.o")
            subprocess.run([sys.executable, os.path.join(SOURCE, "device", "web", "catchers.py"),
                            "em++", "-O3", "-fexceptions", "-std=c++20", "-c", fixture, "-o", obj],
                           check=True, env=environment)
            with open(obj + ".catchers") as listing:
                allowed = listing.read().split()
            self.assertEqual(allowed, ["_Z5outeri"])
            self.assertFalse(os.path.exists(obj + ".catchers.ll"), "the IR is left behind")
            program = os.path.join(where, "fixture.js")
            subprocess.run(["em++", "-fexceptions", "-sWASM_ASYNC_COMPILATION=0", obj, "-o",
                            program], check=True, env=environment)
            ran = subprocess.run(["node", program], capture_output=True, text=True,
                                 env=environment)
            self.assertEqual((ran.returncode, ran.stdout), (0, "failed 1\n11\n"), ran.stderr)


if __name__ == "__main__":
    unittest.main()
