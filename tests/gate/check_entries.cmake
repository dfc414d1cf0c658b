# Fails unless PROGRAM defines the entry of EVTGETEVENT and no other numbered entry.
execute_process(COMMAND ${NM} -C ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "gate_entry::[A-Z_]+\\(\\)" entries "${symbols}")
list(REMOVE_DUPLICATES entries)
list(REMOVE_ITEM entries "gate_entry::PADINITIALIZE()" "gate_entry::PADTERMINATE()"
     "gate_entry::KBDUIENABLE()" "gate_entry::KBDUIDISABLE()")
if(NOT entries STREQUAL "gate_entry::EVTGETEVENT()")
  message(FATAL_ERROR "expected only gate_entry::EVTGETEVENT(), found: ${entries}")
endif()
