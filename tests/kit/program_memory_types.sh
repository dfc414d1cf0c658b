#!/usr/bin/env bash
# A static or a local of the program whose type cannot live in the simulated memory (a class
# that owns host memory) is refused by the compiler with a message that names the template and
# says why, not a bare failed assertion; a trivially copyable record compiles.
# Usage: program_memory_types.sh SOURCE_DIR CXX_COMPILER WORK_DIR
set -euo pipefail
source_dir="$1" compiler="$2" work="$3"
rm -rf "$work"
mkdir -p "$work"

# declaration | what the compiler must say
cases=(
  "const machine::ProgramArray<std::string, 3> names;|ProgramArray<T, N>: the elements live in the simulated memory"
  "const machine::ProgramStatic<std::string> name;|ProgramStatic<T>: T lives in the simulated memory"
  "void f() { machine::Local<std::vector<int>> v; }|Local<T>: T lives on the program's stack"
  "void f() { machine::LocalArray<std::string, 2> v; }|LocalArray<T, N>: the elements live on the program's stack"
)
compile() {
  printf '#include <string>\n#include <vector>\n#include "machine/program.h"\n%s\n' "$1" > "$work/case.cpp"
  "$compiler" -std=c++20 -fsyntax-only -I"$source_dir" "$work/case.cpp" 2>&1
}
failed=0
for entry in "${cases[@]}"; do
  declaration="${entry%%|*}" expected="${entry#*|}"
  if output=$(compile "$declaration"); then
    echo "compiled: $declaration" >&2
    failed=1
  elif ! grep -qF -- "$expected" <<<"$output" || ! grep -qF "trivially copyable" <<<"$output"; then
    echo "refused without saying '$expected ... trivially copyable': $declaration" >&2
    echo "$output" >&2
    failed=1
  fi
done
# The same declarations with a record of numbers compile: the cases fail for their type alone.
record="struct Tally { unsigned short count; char name[8]; };"
compile "$record const machine::ProgramArray<Tally, 3> tallies; void f() { machine::Local<Tally> t; }" >&2 ||
  { echo "a record of numbers was refused" >&2; failed=1; }
[ $failed -eq 0 ] && rm -rf "$work"
exit $failed
