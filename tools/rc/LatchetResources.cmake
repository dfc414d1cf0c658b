# Compiling resource sources with latchet-rc, and appending the result to a program.
#
#   latchet_compile_resources(<name> SOURCE <file.rsrc> [HEADER <relative/header.h>])
#     Compiles the source at build time into ${CMAKE_BINARY_DIR}/resources/<name>.rsc and, with
#     HEADER, writes the header of its IDs to ${CMAKE_BINARY_DIR}/generated/<relative/header.h>.
#     The resources are compiled again when the source or an image it names changes.
#     Defines:
#       <name>_rsc   a custom target that builds them; its property LATCHET_RSC_FILE is the
#                    .rsc path, readable from any directory:
#                      get_target_property(path <name>_rsc LATCHET_RSC_FILE)
#       <name>_ids   an INTERFACE library: link it to include the header (the include path is
#                    ${CMAKE_BINARY_DIR}/generated) and to have it generated first
#       <name>_RSC_FILE  the .rsc path, as a variable in the calling directory's scope
#
#   latchet_append_resources(<executable target> <name>)
#     After the executable links, appends the compiled resources <name> to it, so that the
#     program's own file opens as a resource file. The executable is linked again when the
#     resources change.
include_guard(GLOBAL)

# latchet-rc: the tool built in this tree, or the one installed with the kit.
function(_latchet_rc_command out_command out_depends)
  if(TARGET latchet-rc)
    set(${out_command} latchet-rc PARENT_SCOPE)
    set(${out_depends} latchet-rc PARENT_SCOPE)
  elseif(TARGET Latchet::latchet-rc)
    set(${out_command} Latchet::latchet-rc PARENT_SCOPE)
    set(${out_depends} "$<TARGET_FILE:Latchet::latchet-rc>" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "latchet-rc is neither built here nor imported (find_package(Latchet))")
  endif()
endfunction()

function(latchet_compile_resources name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SOURCE;HEADER" "")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "latchet_compile_resources(${name}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCE)
    message(FATAL_ERROR "latchet_compile_resources(${name}): SOURCE is required")
  endif()
  if(TARGET ${name}_rsc)
    message(FATAL_ERROR "latchet_compile_resources(${name}): resources '${name}' are already defined")
  endif()
  get_filename_component(source "${ARG_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  # A source that another rule of this directory writes is there at build time.
  get_source_file_property(generated "${source}" GENERATED)
  if(NOT generated AND (NOT EXISTS "${source}" OR IS_DIRECTORY "${source}"))
    message(FATAL_ERROR "latchet_compile_resources(${name}): SOURCE ${ARG_SOURCE}: no such file (${source})")
  endif()
  # The source is named relative to the project in messages and in the header's comment.
  file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${source}")
  if(shown MATCHES "^\\.\\./")
    set(shown "${source}")
  endif()

  set(rsc_file "${CMAKE_BINARY_DIR}/resources/${name}.rsc")
  set(outputs "${rsc_file}")
  # The depfile names the images the source reads, so that editing one compiles it again.
  set(depfile "${rsc_file}.d")
  set(arguments "${shown}" -o "${rsc_file}" --depfile "${depfile}")
  if(ARG_HEADER)
    if(IS_ABSOLUTE "${ARG_HEADER}")
      message(FATAL_ERROR "latchet_compile_resources(${name}): HEADER must be a relative path")
    endif()
    # The header lives under the generated directory that the include path names.
    if(ARG_HEADER MATCHES "(^|/)\\.\\.(/|$)")
      message(FATAL_ERROR "latchet_compile_resources(${name}): HEADER ${ARG_HEADER} may not climb out with '..'")
    endif()
    set(header "${CMAKE_BINARY_DIR}/generated/${ARG_HEADER}")
    get_filename_component(header_dir "${header}" DIRECTORY)
    list(APPEND outputs "${header}")
    list(APPEND arguments --header "${header}")
  endif()

  get_filename_component(rsc_dir "${rsc_file}" DIRECTORY)
  set(make_dirs ${CMAKE_COMMAND} -E make_directory "${rsc_dir}" ${header_dir})
  _latchet_rc_command(rc rc_depends)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${make_dirs}
    COMMAND ${rc} ${arguments}
    DEPENDS ${rc_depends} "${source}"
    DEPFILE "${depfile}"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Compiling resources ${shown}"
    VERBATIM)
  add_custom_target(${name}_rsc DEPENDS ${outputs})
  set_target_properties(${name}_rsc PROPERTIES
    LATCHET_RSC_FILE "${rsc_file}"
    LATCHET_RSC_SOURCE "${shown}")

  add_library(${name}_ids INTERFACE)
  target_include_directories(${name}_ids INTERFACE "${CMAKE_BINARY_DIR}/generated")
  add_dependencies(${name}_ids ${name}_rsc)

  set(${name}_RSC_FILE "${rsc_file}" PARENT_SCOPE)
endfunction()

function(latchet_append_resources target name)
  if(NOT TARGET ${name}_rsc)
    message(FATAL_ERROR "latchet_append_resources(${target} ${name}): no resources '${name}' (call latchet_compile_resources first)")
  endif()
  get_target_property(rsc_file ${name}_rsc LATCHET_RSC_FILE)
  get_target_property(shown ${name}_rsc LATCHET_RSC_SOURCE)
  add_dependencies(${target} ${name}_rsc)
  # A new block means linking again: the linker writes the program afresh, then it is appended.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${rsc_file}")
  _latchet_rc_command(rc rc_depends)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${rc} "${shown}" --append "$<TARGET_FILE:${target}>"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Appending resources ${shown} to ${target}"
    VERBATIM)
endfunction()
