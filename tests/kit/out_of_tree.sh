#!/usr/bin/env bash
# A pen application outside the tree, as a developer makes one: scripts/new-app writes it, then
# it is built and its own test run twice, once against the kit installed from this build
# (find_package) and once with a checkout of the kit as a subdirectory (add_subdirectory).
# Usage: out_of_tree.sh SOURCE_DIR BUILD_DIR CXX_COMPILER WORK_DIR
set -euo pipefail
source_dir="$1" build_dir="$2" compiler="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
step() { echo "== $*"; }

step "new-app tapper"
"$source_dir/scripts/new-app" tapper "$work/tapper"

step "neither way: the message names both"
if output=$(cmake -S "$work/tapper" -B "$work/neither" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" 2>&1); then
  echo "configured without the kit" >&2
  exit 1
fi
grep -q "LATCHET_SOURCE_DIR" <<<"$output" && grep -q "CMAKE_PREFIX_PATH" <<<"$output" ||
  { echo "$output" >&2; echo "the message does not say how to give the kit" >&2; exit 1; }

step "installed: cmake --install, find_package"
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
cmake -S "$work/tapper" -B "$work/installed" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/installed"
ctest --test-dir "$work/installed" --output-on-failure
# The output is taken whole before it is searched: a reader that stops early (head, grep -q)
# ends the program with SIGPIPE, which pipefail counts as a failure.
version=$("$work/installed/tapper" --version)
grep -qx "tapper [0-9.]*" <<<"$version"
help=$("$work/installed/tapper" --help)
head -3 <<<"$help" | grep -q "Runs the tapper pen application"

step "checkout: add_subdirectory"
cmake -S "$work/tapper" -B "$work/subdirectory" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DLATCHET_SOURCE_DIR="$source_dir" >/dev/null
cmake --build "$work/subdirectory" --target tapper
ctest --test-dir "$work/subdirectory" --output-on-failure

step "a check that fails is a failed test"
cp "$work/tapper/golden/hello.png" "$work/tapper/golden/start.png"
if ctest --test-dir "$work/installed" >/dev/null; then
  echo "the demo passed against a wrong golden picture" >&2
  exit 1
fi
test -f "$work/tapper/golden/start.diff.png"
rm -rf "$work"
