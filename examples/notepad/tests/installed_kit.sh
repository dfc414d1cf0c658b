#!/usr/bin/env bash
# The note pad built as a developer outside the tree builds it: a copy of its folder, alone,
# against the kit installed from this build (find_package), and its tests run there.
# Usage: installed_kit.sh SOURCE_DIR BUILD_DIR CXX_COMPILER WORK_DIR
set -euo pipefail
source_dir="$1" build_dir="$2" compiler="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
cp -r "$source_dir/examples/notepad" "$work/notepad"
cmake -S "$work/notepad" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/build"
ctest --test-dir "$work/build" --output-on-failure
# The output is taken whole before it is searched: a reader that stops early (head, grep -q)
# ends the program with SIGPIPE, which pipefail counts as a failure.
help=$("$work/build/notepad" --help)
head -3 <<<"$help" | grep -q "the note pad"
rm -rf "$work"
