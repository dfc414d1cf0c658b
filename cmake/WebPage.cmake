# The page of a pen application in the web build: a folder that any static file server serves,
# with nothing loaded from anywhere but itself.
#
#   latchet_web_page(<name> <description> <directories>)
#     After <name> links (<name>.js and <name>.wasm), writes ${CMAKE_BINARY_DIR}/web/<name>/:
#     index.html, the page's script and style, the program's .js and .wasm, and <name>.rsc, the
#     resource block that the native build appends to the program: the page appends it to the
#     WebAssembly in the program's own file, as the native build does. Defines <name>_web, the
#     target that writes it (part of all). Drive C: of the page, in the browser's storage, is
#     given the directories (a list) when it does not have them.
include_guard(GLOBAL)

function(latchet_web_page name description directories)
  set(page_dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../device/web/page")
  foreach(directory IN LISTS directories)
    if(NOT directory MATCHES "^[A-Za-z0-9_]+(/[A-Za-z0-9_]+)*$")
      message(FATAL_ERROR "add_pen_application(${name}): WEB_DIRECTORIES ${directory} is not a "
                          "directory of drive C: (names of letters, digits and _, joined by /)")
    endif()
  endforeach()
  string(REPLACE ";" " " PEN_WEB_DIRECTORIES "${directories}")
  set(folder "${CMAKE_BINARY_DIR}/web/${name}")
  set(PEN_NAME "${name}")
  set(PEN_DESCRIPTION "${description}")
  set(index "${CMAKE_CURRENT_BINARY_DIR}/${name}_index.html")
  configure_file("${page_dir}/index.html.in" "${index}" @ONLY)
  get_target_property(rsc_file ${name}_rsc LATCHET_RSC_FILE)
  set(page_files "${page_dir}/page.js" "${page_dir}/page.css")
  add_custom_command(
    OUTPUT "${folder}/index.html"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${index}" "${folder}/index.html"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} "${folder}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
      "$<TARGET_FILE:${name}>" "$<TARGET_FILE_DIR:${name}>/${name}.wasm" "${folder}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${rsc_file}" "${folder}/${name}.rsc"
    DEPENDS ${name} "${index}" ${page_files} "${rsc_file}"
    COMMENT "Writing the web page of ${name} in ${folder}"
    VERBATIM)
  add_custom_target(${name}_web ALL DEPENDS "${folder}/index.html")
  add_dependencies(${name}_web ${name}_rsc)
endfunction()
