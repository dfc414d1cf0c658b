# Runs latchet-rc (RC) with ARGS (a ;-list) and checks its exit status (STATUS) and that its
# standard error contains EXPECT.
execute_process(COMMAND ${RC} ${ARGS} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "latchet-rc ${ARGS}: exit status ${status}, expected ${STATUS}\n${err}")
endif()
string(FIND "${err}${out}" "${EXPECT}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "latchet-rc ${ARGS}: output lacks '${EXPECT}':\n${out}${err}")
endif()
