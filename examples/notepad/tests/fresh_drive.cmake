# Makes DRIVE an empty directory for drive C: of a run; with NOTES, holding a directory NOTES,
# and with FROM, the files of the directory FROM in it.
if(NOT DRIVE)
  message(FATAL_ERROR "fresh_drive.cmake: DRIVE is not given")
endif()
file(REMOVE_RECURSE "${DRIVE}")
file(MAKE_DIRECTORY "${DRIVE}")
if(NOTES)
  file(MAKE_DIRECTORY "${DRIVE}/NOTES")
endif()
if(FROM)
  file(GLOB files "${FROM}/*")
  file(COPY ${files} DESTINATION "${DRIVE}/NOTES")
endif()
