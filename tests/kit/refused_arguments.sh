#!/usr/bin/env bash
# The kit's CMake functions refuse what they cannot use at configure time, with a message that
# names the function and the argument: each case is one call in a small project that takes the
# kit as a subdirectory, configured (not built).
# Usage: refused_arguments.sh SOURCE_DIR CXX_COMPILER WORK_DIR
set -euo pipefail
source_dir="$1" compiler="$2" work="$3"
rm -rf "$work"
mkdir -p "$work/app"
printf 'form Main_FRM 0x8002 { rect 0 0 640 480 }\n' > "$work/app/app.rsrc"
printf 'void f() {}\n' > "$work/app/app.cpp"
printf 'wait 1\n' > "$work/app/demo.script"

# call | what the message must hold
cases=(
  "add_pen_application(other ENTRY app::main SOURCES app.cpp RESOURCES app.rsrc HEADER ../ids.h)|HEADER ../ids.h may not climb out"
  "add_pen_application(other ENTRY app::main SOURCES app.cpp RESOURCES app.rsrc HEADER a/../../ids.h)|HEADER a/../../ids.h may not climb out"
  "add_pen_application(other ENTRY app::main SOURCES app.cpp RESOURCES missing.rsrc)|SOURCE missing.rsrc: no such file"
  "add_pen_application_test(t APPLICATION app SCRIPT missing.script)|SCRIPT missing.script: no such file"
  "add_pen_application_test(t APPLICATION app SCRIPT golden)|SCRIPT golden: no such file"
  "add_pen_application_test(t APPLICATION app SCRIPT demo.script STATUS abc)|STATUS abc is not an exit status"
  "add_pen_application_test(t APPLICATION app SCRIPT demo.script STATUS 256)|STATUS 256 is not an exit status"
  "add_pen_application_test(t APPLICATION app SCRIPT demo.script STATUS -1)|STATUS -1 is not an exit status"
  "add_pen_application_test(t APPLICATION app SCRIPT demo.script NO_STRICT ARGS --strict)|NO_STRICT with --strict in ARGS"
)
failed=0
for entry in "${cases[@]}"; do
  call="${entry%%|*}" expected="${entry#*|}"
  mkdir -p "$work/app/golden"
  cat > "$work/app/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(app LANGUAGES CXX)
add_subdirectory(\${LATCHET_SOURCE_DIR} latchet EXCLUDE_FROM_ALL)
add_pen_application(app ENTRY app::main SOURCES app.cpp RESOURCES app.rsrc)
enable_testing()
$call
CMAKE
  rm -rf "$work/build"
  if output=$(cmake -S "$work/app" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
      -DLATCHET_SOURCE_DIR="$source_dir" 2>&1); then
    echo "accepted: $call" >&2
    failed=1
  elif ! grep -qF -- "$expected" <<<"$output"; then
    echo "refused without saying '$expected': $call" >&2
    echo "$output" >&2
    failed=1
  fi
done

# The same project with a sound call configures: the cases fail for their argument alone.
sed -i '$d' "$work/app/CMakeLists.txt"
cat >> "$work/app/CMakeLists.txt" <<'CMAKE'
add_pen_application_test(t APPLICATION app SCRIPT demo.script STATUS 3)
# A resource source and a script that the build writes are not there yet.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/made.rsrc ${CMAKE_CURRENT_BINARY_DIR}/made.script
  COMMAND ${CMAKE_COMMAND} -E copy app.rsrc ${CMAKE_CURRENT_BINARY_DIR}/made.rsrc
  COMMAND ${CMAKE_COMMAND} -E copy demo.script ${CMAKE_CURRENT_BINARY_DIR}/made.script
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
add_pen_application(made ENTRY app::main SOURCES app.cpp RESOURCES ${CMAKE_CURRENT_BINARY_DIR}/made.rsrc)
add_pen_application_test(made APPLICATION made SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/made.script)
CMAKE
rm -rf "$work/build"
cmake -S "$work/app" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DLATCHET_SOURCE_DIR="$source_dir" >/dev/null || { echo "a sound call was refused" >&2; failed=1; }
[ $failed -eq 0 ] && rm -rf "$work"
exit $failed
