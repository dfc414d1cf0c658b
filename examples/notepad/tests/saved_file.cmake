# The note file that the demo wrote holds exactly the note, and a new run of the note pad loads
# it back: the display matches its golden picture and the console says what was loaded; with
# printing switched off (QUIET_SCRIPT), the console says nothing.
foreach(var NOTEPAD DRIVE EXPECTED SCRIPT QUIET_SCRIPT)
  if(NOT ${var})
    message(FATAL_ERROR "saved_file.cmake: ${var} is not given")
  endif()
endforeach()
set(saved "${DRIVE}/NOTES/NOTE1.TXT")
if(NOT EXISTS "${saved}")
  message(FATAL_ERROR "the demo wrote no ${saved}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${saved}" "${EXPECTED}"
  RESULT_VARIABLE different)
if(different)
  file(READ "${saved}" got HEX)
  file(READ "${EXPECTED}" want HEX)
  message(FATAL_ERROR "${saved} is not as expected:\n  got  ${got}\n  want ${want}")
endif()
execute_process(COMMAND "${NOTEPAD}" --strict --script "${SCRIPT}" --drive "C=${DRIVE}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the note pad ended with status ${status}:\n${out}${err}")
endif()
set(line "notepad: loaded note 1 (28 bytes) as C:\\NOTES\\NOTE1.TXT\n")
string(FIND "${out}" "${line}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the console does not say: ${line}it says:\n${out}")
endif()

execute_process(COMMAND "${NOTEPAD}" --strict --script "${QUIET_SCRIPT}" --drive "C=${DRIVE}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the note pad, printing off, ended with status ${status}:\n${out}${err}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "with printing off, the console says:\n${out}")
endif()
