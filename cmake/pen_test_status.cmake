# Runs COMMAND (a list) and passes when it exits with STATUS: for add_pen_application_test.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE result)
if(NOT result STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${result}, expected ${STATUS}")
endif()
