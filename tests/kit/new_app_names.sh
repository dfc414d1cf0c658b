#!/usr/bin/env bash
# scripts/new-app refuses a name that cannot name the executable, its target and the program's
# namespace, and then writes nothing; a sound name writes the application.
# Usage: new_app_names.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir="$1" work="$2"
rm -rf "$work"
mkdir -p "$work"
failed=0

# name | what the message must hold
refused=(
  "9lives|cannot name an application"
  "two words|cannot name an application"
  "gate|taken by the kit itself"
  "test|target of the build tool's own"
  "install|target of the build tool's own"
  "class|a word of C++"
  "namespace|a word of C++"
)
for entry in "${refused[@]}"; do
  name="${entry%%|*}" expected="${entry#*|}"
  if output=$("$source_dir/scripts/new-app" "$name" "$work/app" 2>&1); then
    echo "new-app accepted '$name'" >&2
    failed=1
  elif ! grep -qF -- "$expected" <<<"$output"; then
    echo "new-app refused '$name' without saying '$expected': $output" >&2
    failed=1
  fi
  if [ -e "$work/app" ]; then
    echo "new-app wrote $work/app for the refused '$name'" >&2
    failed=1
    rm -rf "$work/app"
  fi
done

for name in Tally tests_2 classy; do
  "$source_dir/scripts/new-app" "$name" "$work/$name" >/dev/null
  for file in "$name.cpp" "$name.rsrc" CMakeLists.txt CMakePresets.json demo.script README.md .gitignore; do
    test -f "$work/$name/$file" || { echo "new-app did not write $file of $name" >&2; failed=1; }
  done
done
[ $failed -eq 0 ] && rm -rf "$work"
exit $failed
