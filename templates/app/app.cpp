/*
 * @APP@, a pen application: one form, Main_FRM, with a Hello button that greets the user in a
 * notice and an Exit button that stops the application.
 *
 * The program lives in the simulated machine: strings that the environment reads are program
 * data (machine::ProgramString), and a local whose address goes to a service lives on the
 * program's stack (machine::Local). Every event goes down the chain of handlers in EventLoop;
 * the error word is judged after every step.
 */
#include "@APP@_ids.h"
#include "gate/services.h"
#include "machine/crt.h"
#include "machine/program.h"
#include "verbs/verbs.h"

namespace @APP@ {

namespace {

const machine::ProgramString kHello("Hello! This is your pen application.");
const machine::ProgramString kOk("OK");
const machine::ProgramString kContinue("Continue");
const machine::ProgramString kExit("Exit");
const machine::ProgramString kWarning("Warning");
const WORD kMessageSize = 100;
const WORD kExitButton = 2;

/* Shows a nonzero error word in a notice: TRUE when the user chose to stop. */
BOOLEAN CheckError(WORD error) {
  if (error == 0) {
    return FALSE;
  }
  machine::LocalArray<char, kMessageSize> msg;
  machine::Local<WORD> noticeError(0);
  crt::snprintf(msg.far(), kMessageSize, "Error %u", error);
  WORD pressed = WINDISPLAYNOTICE(nullptr, msg.far(), crt::strlen(msg.far()), kContinue.far(),
                                  kContinue.length(), kExit.far(), kExit.length(), kWarning.far(),
                                  noticeError.far());
  if (noticeError != 0) {
    crt::fputs(msg.far());
    return TRUE;
  }
  return pressed == kExitButton ? TRUE : FALSE;
}

/* The form's handler: one case for each of its controls. */
BOOLEAN MainFormHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  error.set(0);
  if (event->eType == ctlSelectEvent) {
    if (event->data1 == Hello_BTN) {
      DisplayNotice(kHello.far(), kOk.far(), nullptr);
    } else if (event->data1 == Exit_BTN) {
      Stop();
    }
  }
  return FALSE;
}

/* The application's handler: the first form at the start, and the forms' own events. */
BOOLEAN ApplicationHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  error.set(0);
  switch (event->eType) {
    case appStartEvent:
      GotoForm(Main_FRM);
      break;
    case frmInitEvent:
      InitForm(event->data1);
      error.set(GetErrorCode());
      break;
    case frmOpenEvent:
      OpenForm(event->data1);
      error.set(GetErrorCode());
      break;
    case frmCloseEvent:
      CloseForm(event->data1);
      break;
    default:
      break;
  }
  return FALSE;
}

/* Every event: the current form's handler, the application's, then the environment's default
   handling (pen tracking, buttons, the keyboard). A failed fetch gave no event: fetch again. */
void EventLoop(void) {
  machine::Local<EVENTTYPE> event(EVENTTYPE{});
  machine::Local<WORD> error(0);
  for (;;) {
    EVTGETEVENT(event.far(), error.far());
    if (CheckError(error)) {
      return;
    }
    if (error != 0) {
      continue;
    }
    BOOLEAN handled = FALSE;
    if (GetEventsObject(event.far()) == Main_FRM) {
      handled = MainFormHandleEvent(event.far(), error.far());
      if (CheckError(error)) {
        return;
      }
    }
    if (!handled) {
      handled = ApplicationHandleEvent(event.far(), error.far());
      if (CheckError(error)) {
        return;
      }
    }
    if (!handled) {
      FRMHANDLEEVENT(event.far(), error.far());
      if (CheckError(error)) {
        return;
      }
    }
    if (event->eType == appStopEvent) {
      return;
    }
  }
}

}  // namespace

/* The entry point: the environment, the resources in the program's own file, the loop. */
SWORD main(SWORD argc, FarPtr<FarPtr<char>> argv) {
  WORD initError = PADINITIALIZE();
  if (initError != 0) {
    crt::printf("Scribant! initialization error: %u\n", initError);
    crt::exit(255);
  }
  machine::Local<WORD> error(0);
  WORD rscFileId = 0;
  if (argc != 0) {
    rscFileId = RSCOPENRESOURCEFILE(argv.get(), error.far());
  }
  if (!CheckError(error)) {
    PostEvent(appStartEvent, 0);
    EventLoop();
  }
  RSCCLOSERESOURCEFILE(rscFileId, error.far());
  PADTERMINATE();
  crt::exit(0);
}

}  // namespace @APP@
