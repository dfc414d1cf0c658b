# Runs COMMAND (a list) and passes when it exits with STATUS: for add_pen_application_test.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE result)
if(NOT result STREQUAL "${STATUS}")
  set(meaning "")
  if(result STREQUAL "125")
    # The simulator's own status: its line above says which.
    set(meaning " (the simulator stopped the run: a machine fault, or a misuse of memory under --strict)")
  elseif(result STREQUAL "124")
    set(meaning " (a check line found the display unlike its golden picture, or a pen line named no object)")
  endif()
  message(FATAL_ERROR "exit status ${result}${meaning}, expected ${STATUS}")
endif()
