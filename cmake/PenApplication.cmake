# Pen applications: each an executable of its own with the simulator's whole command line.
#
#   add_pen_application(<name>
#     ENTRY <function>              the program's entry point, SWORD f(SWORD, FarPtr<FarPtr<char>>);
#                                   qualified names (app::main) are fine
#     SOURCES <file>...             the program's sources (app/, in the system's conventions)
#     RESOURCES <file.rsrc>         the resource source: compiled and appended to the executable;
#                                   its full path is given to the simulator for --watch
#     [HEADER <relative/ids.h>]     where the IDs' header goes (default: <name>_ids.h); the
#                                   program includes it by that path
#     [DESCRIPTION <text>]          what --help says the application is (default: the <name>
#                                   pen application)
#     [LIBRARIES <target>...]       more libraries for the program
#     [WEB_DIRECTORIES <dir>...])   the directories that drive C: of the application's web page
#                                   has from the start (NOTES, NOTES/OLD), in the web build
#
# Defines:
#   <name>          the executable (the simulator with the program and its resources)
#   <name>_program  the program as a static library (the Verbs library and the gate linked),
#                   for tests that run it in process
#   <name>_rsc, <name>_ids, <name>_RSC_FILE  as latchet_compile_resources defines them
include_guard(GLOBAL)
# latchet_compile_resources and latchet_append_resources (tools/rc/LatchetResources.cmake)
# are included before this file.

function(add_pen_application name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "ENTRY;RESOURCES;HEADER;DESCRIPTION"
                        "SOURCES;LIBRARIES;WEB_DIRECTORIES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_pen_application(${name}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required ENTRY SOURCES RESOURCES)
    if(NOT ARG_${required})
      message(FATAL_ERROR "add_pen_application(${name}): ${required} is required")
    endif()
  endforeach()
  if(NOT ARG_ENTRY MATCHES "^((([A-Za-z_][A-Za-z0-9_]*)::)*)([A-Za-z_][A-Za-z0-9_]*)$")
    message(FATAL_ERROR "add_pen_application(${name}): ENTRY ${ARG_ENTRY} is not a function's name")
  endif()
  set(entry_function "${CMAKE_MATCH_4}")
  string(REGEX REPLACE "::$" "" entry_namespace "${CMAKE_MATCH_1}")
  if(NOT ARG_HEADER)
    set(ARG_HEADER "${name}_ids.h")
  endif()
  if(NOT ARG_DESCRIPTION)
    set(ARG_DESCRIPTION "the ${name} pen application")
  endif()
  if(ARG_DESCRIPTION MATCHES "[\"\\\\]")
    message(FATAL_ERROR "add_pen_application(${name}): DESCRIPTION may not hold quotes or backslashes")
  endif()

  latchet_compile_resources(${name} SOURCE "${ARG_RESOURCES}" HEADER "${ARG_HEADER}")
  set(${name}_RSC_FILE "${${name}_RSC_FILE}" PARENT_SCOPE)

  add_library(${name}_program STATIC ${ARG_SOURCES})
  target_include_directories(${name}_program PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name}_program PUBLIC Latchet::verbs ${name}_ids ${ARG_LIBRARIES})

  # The host's main(): the entry declared by its type, so that no header of the program is
  # needed; a function of another type is refused by the compiler here or by the linker.
  if(entry_namespace)
    set(PEN_ENTRY_DECLARATION "namespace ${entry_namespace} {\nsimulator::ProgramMain ${entry_function};\n}")
  else()
    set(PEN_ENTRY_DECLARATION "simulator::ProgramMain ${entry_function};")
  endif()
  set(PEN_NAME "${name}")
  set(PEN_ENTRY "${ARG_ENTRY}")
  set(PEN_DESCRIPTION "${ARG_DESCRIPTION}")
  # The resource source, for --watch to compile again as the session runs.
  get_filename_component(PEN_RESOURCE_SOURCE "${ARG_RESOURCES}" ABSOLUTE
                         BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(main_source "${CMAKE_CURRENT_BINARY_DIR}/${name}_main.cpp")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pen_main.cpp.in" "${main_source}" @ONLY)

  add_executable(${name} "${main_source}")
  target_link_libraries(${name} PRIVATE ${name}_program Latchet::simulator)
  # The web build makes a page of the application instead, which gives the program its
  # resources as its file (cmake/WebPage.cmake).
  if(EMSCRIPTEN)
    latchet_web_compile(${name}_program)
    latchet_web_compile(${name})
    latchet_web_page(${name} "${ARG_DESCRIPTION}" "${ARG_WEB_DIRECTORIES}")
    return()
  endif()
  # The C++ runtime linked in: the dynamic loader then has far fewer symbols to bind at every
  # start (about a third of a run that exits at once). Not with the sanitizers, whose runtimes
  # expect the shared one.
  if(NOT LATCHET_SANITIZE)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  latchet_append_resources(${name} ${name})
endfunction()

#   add_pen_application_test(<test name>
#     APPLICATION <name>          the application made by add_pen_application
#     SCRIPT <file.script>        played headless; its check lines compare the display with
#                                 golden pictures beside the script
#     [ARGS <argument>...]        more of the simulator's options (--drive, --fail, ...)
#     [WORKING_DIRECTORY <dir>]   where it runs (default: the current binary directory)
#     [STATUS <n>]                the exit status that passes (default 0)
#     [NO_STRICT])                let a misuse of memory pass as its line on standard error
# A CTest test. It runs strict (--strict): the program's first write into memory it does not own
# or read through a null pointer ends the run as a machine fault, status 125, and so fails the
# test. With LATCHET_UPDATE_GOLDEN=1 in the environment (ctest's too) the checks write their
# golden pictures instead.
function(add_pen_application_test test_name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "NO_STRICT" "APPLICATION;SCRIPT;WORKING_DIRECTORY;STATUS"
                        "ARGS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_pen_application_test(${test_name}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required APPLICATION SCRIPT)
    if(NOT ARG_${required})
      message(FATAL_ERROR "add_pen_application_test(${test_name}): ${required} is required")
    endif()
  endforeach()
  get_filename_component(script "${ARG_SCRIPT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_source_file_property(generated "${script}" GENERATED)
  if(NOT generated AND (NOT EXISTS "${script}" OR IS_DIRECTORY "${script}"))
    message(FATAL_ERROR "add_pen_application_test(${test_name}): SCRIPT ${ARG_SCRIPT}: no such file (${script})")
  endif()
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(status 0)
  if(DEFINED ARG_STATUS)
    if(NOT ARG_STATUS MATCHES "^[0-9]+$" OR ARG_STATUS GREATER 255)
      message(FATAL_ERROR "add_pen_application_test(${test_name}): STATUS ${ARG_STATUS} is not an exit status (0 to 255)")
    endif()
    set(status ${ARG_STATUS})
  endif()
  # --strict is an option the simulator takes once: ARGS may already hold it.
  if(NOT ARG_NO_STRICT AND NOT "--strict" IN_LIST ARG_ARGS)
    list(PREPEND ARG_ARGS --strict)
  elseif(ARG_NO_STRICT AND "--strict" IN_LIST ARG_ARGS)
    message(FATAL_ERROR "add_pen_application_test(${test_name}): NO_STRICT with --strict in ARGS")
  endif()
  if(status EQUAL 0)
    add_test(NAME ${test_name}
      COMMAND $<TARGET_FILE:${ARG_APPLICATION}> --script "${script}" ${ARG_ARGS}
      WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
  else()
    # CTest passes on status 0 only: the run goes through a small CMake script that compares.
    set(command "$<TARGET_FILE:${ARG_APPLICATION}>" --script "${script}" ${ARG_ARGS})
    add_test(NAME ${test_name}
      COMMAND ${CMAKE_COMMAND} -DSTATUS=${status} "-DCOMMAND=${command}"
        -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pen_test_status.cmake"
      WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
  endif()
  set_property(TEST ${test_name} APPEND PROPERTY LABELS pen-application)
endfunction()
