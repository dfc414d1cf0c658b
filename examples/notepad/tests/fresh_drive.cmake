# Makes DRIVE an empty directory for drive C: of a run; with NOTES, holding an empty NOTES.
if(NOT DRIVE)
  message(FATAL_ERROR "fresh_drive.cmake: DRIVE is not given")
endif()
file(REMOVE_RECURSE "${DRIVE}")
file(MAKE_DIRECTORY "${DRIVE}")
if(NOTES)
  file(MAKE_DIRECTORY "${DRIVE}/NOTES")
endif()
