# The web build (the web preset, docs/web.md): the program, the Verbs library, the gate, the
# machine, the environment and the web page's device compiled to WebAssembly, and every pen
# application made with add_pen_application a page of its own (WebPage.cmake). SDL, libpng and
# the terminal view are left out.
#
# The tools the build runs (the font generator, the resource compiler) run on the host: they
# are built natively, in a tree of their own beside this one, before anything that needs them.
include_guard(GLOBAL)

# emcc runs its JavaScript optimiser on node, which finds Debian's acorn module only on
# NODE_PATH: every link is given it, whoever runs the build.
set(_web_node_path "/usr/share/nodejs")
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  string(APPEND _web_node_path ":$ENV{NODE_PATH}")
endif()
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${_web_node_path}")

# The simulator reports every failure by an exception. Catching is allowed only in the functions
# that catch: device/web/catchers.py compiles each file so. The tree's targets all are;
# add_pen_application gives an application outside the tree the same (latchet_web_compile).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set_property(GLOBAL PROPERTY LATCHET_WEB_LAUNCHER
  "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/device/web/catchers.py")
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
get_property(CMAKE_CXX_COMPILER_LAUNCHER GLOBAL PROPERTY LATCHET_WEB_LAUNCHER)

function(latchet_web_compile target)
  get_property(launcher GLOBAL PROPERTY LATCHET_WEB_LAUNCHER)
  target_compile_options(${target} PRIVATE -fexceptions)
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
endfunction()

set(_web_host_dir "${CMAKE_BINARY_DIR}/host")
if(NOT EXISTS "${_web_host_dir}/build.ninja")
  message(STATUS "Configuring the host tools in ${_web_host_dir}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${PROJECT_SOURCE_DIR}" -B "${_web_host_dir}" -G Ninja
      -DCMAKE_BUILD_TYPE=Release -DLATCHET_TESTS=OFF -DLATCHET_BENCHMARKS=OFF
      -DLATCHET_EXAMPLES=OFF
    RESULT_VARIABLE _web_host_result
    OUTPUT_QUIET)
  if(NOT _web_host_result EQUAL 0)
    message(FATAL_ERROR "The host tools of the web build cannot be configured in ${_web_host_dir}")
  endif()
endif()
set(_web_host_tools
  "${_web_host_dir}/tools/fontgen/fontgen"
  "${_web_host_dir}/tools/rc/latchet-rc")
add_custom_target(latchet_host_tools
  COMMAND ${CMAKE_COMMAND} --build "${_web_host_dir}" --target fontgen latchet-rc
  BYPRODUCTS ${_web_host_tools}
  COMMENT "Building the host tools (fontgen, latchet-rc)"
  VERBATIM)
foreach(_web_tool fontgen latchet-rc)
  add_executable(${_web_tool} IMPORTED GLOBAL)
endforeach()
set_target_properties(fontgen PROPERTIES IMPORTED_LOCATION "${_web_host_dir}/tools/fontgen/fontgen")
set_target_properties(latchet-rc PROPERTIES IMPORTED_LOCATION "${_web_host_dir}/tools/rc/latchet-rc")

# The CRC-32 of the resource format, under the name of the one library that gives it natively.
add_library(latchet_web_crc32 STATIC device/web/crc32/crc32.cpp)
target_include_directories(latchet_web_crc32 SYSTEM PUBLIC ${PROJECT_SOURCE_DIR}/device/web/crc32)
target_link_libraries(latchet_web_crc32 PRIVATE latchet_options)
add_library(ZLIB::ZLIB ALIAS latchet_web_crc32)

include(cmake/WebPage.cmake)
foreach(dir machine gate verbs device scribant simulator app)
  add_subdirectory(${dir})
endforeach()
# The names add_pen_application links, as the kit gives them.
add_library(Latchet::verbs ALIAS verbs)
add_library(Latchet::simulator ALIAS simulator)

option(LATCHET_EXAMPLES "Build the example applications" ON)
if(LATCHET_EXAMPLES)
  add_subdirectory(examples)
endif()
