#!/usr/bin/env bash
# The kit's Debian package on its own: scripts/package writes it from this build, it is
# unpacked (not installed) into a directory of its own, and a new application made with the
# latchet-new-app it carries is built and tested against it alone. The application's test runs
# strict: given a write into a control record it fails, saying so, and with NO_STRICT it passes.
# Usage: package.sh SOURCE_DIR BUILD_DIR CXX_COMPILER WORK_DIR
set -euo pipefail
source_dir="$1" build_dir="$2" compiler="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
step() { echo "== $*"; }
fail() { echo "$*" >&2; exit 1; }

step "scripts/package $build_dir"
"$source_dir/scripts/package" "$build_dir" "$work/out"
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package in $work/out: ${debs[*]}"
deb="${debs[0]}"
name="$(dpkg-deb -f "$deb" Package)_$(dpkg-deb -f "$deb" Version)_$(dpkg-deb -f "$deb" Architecture).deb"
[ "$(basename "$deb")" = "$name" ] || fail "the package is $(basename "$deb"), not $name"
[ "$(dpkg-deb -f "$deb" Package)" = latchet-kit ] || fail "the package is not latchet-kit"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "the package is not for $(dpkg --print-architecture)"

step "dpkg-deb -x"
root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in bin/latchet-rc bin/latchet-new-app lib/cmake/Latchet/LatchetConfig.cmake \
    lib/latchet/libverbs.a lib/latchet/libsimulator.a include/latchet/verbs/verbs.h \
    include/latchet/gate/services.h share/latchet/templates/app/app.cpp \
    share/doc/latchet/writing-applications.md; do
  [ -e "$root/usr/$file" ] || fail "the package holds no /usr/$file"
done
"$root/usr/bin/latchet-rc" --help >/dev/null

step "latchet-new-app tally"
said="$("$root/usr/bin/latchet-new-app" tally "$work/tally")"
grep -qF -- "-DCMAKE_PREFIX_PATH=$root/usr" <<<"$said" ||
  fail "latchet-new-app does not say how to find the kit it came with: $said"
cmake -S "$work/tally" -B "$work/tally/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
grep -qx "Latchet_DIR:PATH=$root/usr/lib/cmake/Latchet" "$work/tally/build/CMakeCache.txt" ||
  fail "the application did not take the unpacked kit: $(grep Latchet_DIR "$work/tally/build/CMakeCache.txt")"
cmake --build "$work/tally/build"
ctest --test-dir "$work/tally/build" --output-on-failure

step "a misuse fails the test"
sed -i 's|^      DisplayNotice(kHello.far(), kOk.far(), nullptr);|      GetControlPtr(Main_FRM, Hello_BTN)->value = 1;\n&|' "$work/tally/tally.cpp"
grep -q "GetControlPtr" "$work/tally/tally.cpp" || fail "the misuse was not written into tally.cpp"
cmake --build "$work/tally/build"
if output="$(ctest --test-dir "$work/tally/build" --output-on-failure 2>&1)"; then
  fail "the test passed with a write into a control record: $output"
fi
grep -qF "misuse: the program wrote" <<<"$output" ||
  fail "the failed test does not show the misuse: $output"

step "NO_STRICT lets it pass"
sed -i 's|^add_pen_application_test(tally.demo APPLICATION tally SCRIPT demo.script)$|add_pen_application_test(tally.demo APPLICATION tally SCRIPT demo.script NO_STRICT)|' \
  "$work/tally/CMakeLists.txt"
grep -q "NO_STRICT" "$work/tally/CMakeLists.txt" || fail "NO_STRICT was not written into CMakeLists.txt"
cmake --build "$work/tally/build"
ctest --test-dir "$work/tally/build" --output-on-failure
rm -rf "$work"
