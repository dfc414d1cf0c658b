# Compiler settings shared by every target of the project.
add_library(latchet_options INTERFACE)
target_compile_features(latchet_options INTERFACE cxx_std_20)
target_compile_options(latchet_options INTERFACE
  -Wall -Wextra -Wpedantic $<$<BOOL:${LATCHET_WARNINGS_AS_ERRORS}>:-Werror>
  -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  # The simulated memory is one byte arena that records are read from in place.
  -fno-strict-aliasing)
# GCC 12 reports overlapping copies inside the standard library's own string code, and writes
# past the end inside a vector's insert, when it optimises (known false positives of -Wrestrict
# and -Wstringop-overflow); the warnings stay on elsewhere.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(latchet_options INTERFACE -Wno-restrict -Wno-stringop-overflow)
endif()
if(LATCHET_SANITIZE)
  target_compile_options(latchet_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(latchet_options INTERFACE -fsanitize=address,undefined)
endif()
if(LATCHET_FUZZ)
  # Coverage for libFuzzer in every library; only the fuzz targets link its driver.
  target_compile_options(latchet_options INTERFACE -fsanitize=fuzzer-no-link)
  target_link_options(latchet_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
