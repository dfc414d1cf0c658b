# The wall between the program and its platform: nothing in app/, verbs/, gate/ or the example
# applications in examples/ may include a header of the environment stand-in or of the device.
# They meet only through simulated memory, registers and the stack.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp
  ${SOURCE_DIR}/verbs/*.h ${SOURCE_DIR}/verbs/*.cpp
  ${SOURCE_DIR}/gate/*.h ${SOURCE_DIR}/gate/*.cpp ${SOURCE_DIR}/gate/*.in ${SOURCE_DIR}/gate/*.def
  ${SOURCE_DIR}/examples/*.h ${SOURCE_DIR}/examples/*.cpp)
set(breaches "")
foreach(file IN LISTS sources)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](scribant|device)/")
  foreach(line IN LISTS lines)
    string(APPEND breaches "\n  ${file}: ${line}")
  endforeach()
endforeach()
if(breaches)
  message(FATAL_ERROR "the program includes the environment's or the device's headers:${breaches}")
endif()
