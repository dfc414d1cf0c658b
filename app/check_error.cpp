/* The one place where the application judges an error word. */
#include "app/latchet.h"
#include "gate/services.h"
#include "machine/crt.h"

namespace latchet {

namespace {

const machine::ProgramString kContinue("Continue");
const machine::ProgramString kExit("Exit");
const machine::ProgramString kWarning("Warning");
const WORD kLastLibraryError = 37;
const WORD kMessageSize = 100;
const WORD kExitButton = 2;

}  // namespace

BOOLEAN CheckError(WORD error) {
  if (error == 0) {
    return FALSE;
  }
  machine::LocalArray<char, kMessageSize> msg;
  // Takes the notice's own failure, kept apart from the error being reported.
  machine::Local<WORD> localError(0);
  if (error <= kLastLibraryError) {
    // The precision keeps the longest text within msg: 6 + 2 + 2 + 80 = 90 characters, plus the
    // terminator.
    crt::snprintf(msg.far(), kMessageSize, "Error %d: %.80s", error, crt::strerror(error));
  } else {
    crt::snprintf(msg.far(), kMessageSize, "Scribant! Error %d", error);
  }
  WORD ctlPressed = WINDISPLAYNOTICE(nullptr, msg.far(), crt::strlen(msg.far()), kContinue.far(),
                                     crt::strlen(kContinue.far()), kExit.far(),
                                     crt::strlen(kExit.far()), kWarning.far(), localError.far());
  // The button counts only if the notice itself succeeded; any button but kExitButton lets the
  // event loop go on.
  if (localError == 0) {
    return ctlPressed == kExitButton ? TRUE : FALSE;
  }
  // Without a notice the user had no choice to make, so the message is written out and the caller
  // stops.
  crt::fputs(msg.far());
  return TRUE;
}

}  // namespace latchet
