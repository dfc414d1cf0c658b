# The kit for pen applications, for projects outside this tree:
#  - Latchet::<library> and Latchet::latchet-rc name the libraries and the resource compiler
#    both here (after add_subdirectory of a checkout) and after find_package(Latchet);
#  - `cmake --install` puts the program's and the simulator's headers, the libraries,
#    latchet-rc, the CMake functions (lib/cmake/Latchet), latchet-new-app with its template
#    (share/latchet/templates) and the docs (share/doc/latchet) under the prefix;
#  - the target latchet_kit builds what is installed and nothing else (the kit preset);
#  - cpack (scripts/package) makes the installed kit a Debian package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Every library a pen application links, found from the two it names itself.
set(_kit_roots verbs simulator)
set(_kit_libraries)
set(_kit_todo ${_kit_roots})
while(_kit_todo)
  list(POP_FRONT _kit_todo _kit_target)
  if(NOT TARGET ${_kit_target} OR _kit_target IN_LIST _kit_libraries)
    continue()
  endif()
  get_target_property(_kit_imported ${_kit_target} IMPORTED)
  if(_kit_imported)
    continue()
  endif()
  list(APPEND _kit_libraries ${_kit_target})
  get_target_property(_kit_links ${_kit_target} INTERFACE_LINK_LIBRARIES)
  if(_kit_links)
    foreach(_kit_link IN LISTS _kit_links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _kit_link "${_kit_link}")
      list(APPEND _kit_todo ${_kit_link})
    endforeach()
  endif()
endwhile()
list(REMOVE_ITEM _kit_libraries latchet_options)

foreach(_kit_target IN LISTS _kit_libraries)
  add_library(Latchet::${_kit_target} ALIAS ${_kit_target})
  # The tree's own include path and compiler settings (warnings, sanitizers) stay in the tree.
  get_target_property(_kit_includes ${_kit_target} INTERFACE_INCLUDE_DIRECTORIES)
  if(_kit_includes)
    list(TRANSFORM _kit_includes REPLACE "^(${PROJECT_SOURCE_DIR}.*)$" "$<BUILD_INTERFACE:\\1>")
    set_property(TARGET ${_kit_target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${_kit_includes})
  endif()
  get_target_property(_kit_links ${_kit_target} INTERFACE_LINK_LIBRARIES)
  if(_kit_links)
    list(TRANSFORM _kit_links REPLACE "^latchet_options$" "$<BUILD_INTERFACE:latchet_options>")
    set_property(TARGET ${_kit_target} PROPERTY INTERFACE_LINK_LIBRARIES ${_kit_links})
  endif()
endforeach()
add_executable(Latchet::latchet-rc ALIAS latchet-rc)

# What a program built against the installed kit needs of the compiler: the language, and
# records read in place from the simulated memory.
target_compile_features(machine INTERFACE cxx_std_20)
target_compile_options(machine INTERFACE $<INSTALL_INTERFACE:-fno-strict-aliasing>)
if(LATCHET_SANITIZE)
  # Libraries built with the sanitizers link only with them.
  target_link_options(machine INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
endif()

set(_kit_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Latchet)
install(TARGETS ${_kit_libraries} latchet-rc EXPORT LatchetTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/latchet
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/latchet)
foreach(_kit_dir machine gate verbs device scribant simulator)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${_kit_dir}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/latchet/${_kit_dir}
    FILES_MATCHING PATTERN "*.h" PATTERN "*.def")
endforeach()
install(EXPORT LatchetTargets NAMESPACE Latchet:: DESTINATION ${_kit_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/LatchetConfig.cmake.in
  ${PROJECT_BINARY_DIR}/LatchetConfig.cmake INSTALL_DESTINATION ${_kit_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/LatchetConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/LatchetConfig.cmake
  ${PROJECT_BINARY_DIR}/LatchetConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/tools/rc/LatchetResources.cmake
  ${PROJECT_SOURCE_DIR}/cmake/PenApplication.cmake
  ${PROJECT_SOURCE_DIR}/cmake/pen_main.cpp.in
  ${PROJECT_SOURCE_DIR}/cmake/pen_test_status.cmake
  DESTINATION ${_kit_cmake_dir})

# What makes a new application outside a checkout: scripts/new-app finds the template beside
# itself in a checkout (templates/) and under share/latchet when installed.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/new-app
  DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME latchet-new-app)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/templates/app/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/latchet/templates/app)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/latchet)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/latchet)

add_custom_target(latchet_kit)
add_dependencies(latchet_kit ${_kit_libraries} latchet-rc)

# The Debian package of the installed kit: latchet-kit_VERSION_ARCH.deb. What a pen application
# needs to build against the kit is what it depends on; the desktop window loads SDL when it
# opens, so that is only recommended. Only for the kit's own build, never inside an application's.
if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME latchet-kit)
  set(CPACK_PACKAGE_VENDOR "Latchet")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "kit for pen applications on a simulated DOS pen computer")
  set(CPACK_PACKAGE_DESCRIPTION
    "The Verbs library, the call gate, the simulated pen computer and its devices, the resource compiler latchet-rc, the CMake functions add_pen_application and add_pen_application_test, latchet-new-app and its template, and the docs.")
  set(CPACK_PACKAGE_CONTACT "Latchet developers")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "cmake (>= 3.25), g++, libpng-dev, zlib1g-dev")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ninja-build, libsdl2-2.0-0")
  set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/out/package)
  include(CPack)
endif()
