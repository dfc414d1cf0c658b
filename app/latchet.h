/*
 * Latchet, the lock application: one form, Latchet_FRM, with the lock button (each selection
 * inverts its rectangle) and the exit button (which stops the application).
 */
#ifndef APP_LATCHET_H
#define APP_LATCHET_H

#include "gate/records.h"
#include "machine/program.h"

namespace latchet {

/* Whether the environment's keyboard user interface was on before start-up turned it off. */
extern const machine::ProgramStatic<BOOLEAN> oldKbnav;

/* Start-up, shutdown and entry. */
SWORD main(SWORD argc, FarPtr<FarPtr<char>> argv);
WORD StartApplication(FarPtr<char> exePath, ERRORPTR error);
[[noreturn]] void StopApplication(WORD rscFileId);

/* The event loop and its chain of handlers. */
void EventLoop(void);
BOOLEAN CurrentFormHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN ApplicationHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN CodeStartHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error);

/* Shows a nonzero error code in the notice; TRUE means stop. */
BOOLEAN CheckError(WORD error);

/* The lock form's handlers. */
BOOLEAN Latchet_FRMHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Latchet_FRMLatchet_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
BOOLEAN Latchet_FRMExit_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error);
OBJECTID GetObjectId(FarPtr<EVENTTYPE> event);

}  // namespace latchet

#endif
