/* The one place where the note pad judges an error word, and its plain messages. */
#include "gate/services.h"
#include "machine/crt.h"
#include "notepad.h"
#include "notepad_ids.h"
#include "verbs/verbs.h"

namespace notepad {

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
  machine::Local<WORD> localError(0);
  if (error <= kLastLibraryError) {
    crt::snprintf(msg.far(), kMessageSize, "Error %d: %.80s", error, crt::strerror(error));
  } else {
    crt::snprintf(msg.far(), kMessageSize, "Scribant! Error %d", error);
  }
  WORD ctlPressed = WINDISPLAYNOTICE(nullptr, msg.far(), crt::strlen(msg.far()), kContinue.far(),
                                     crt::strlen(kContinue.far()), kExit.far(),
                                     crt::strlen(kExit.far()), kWarning.far(), localError.far());
  if (localError == 0) {
    return ctlPressed == kExitButton ? TRUE : FALSE;
  }
  /* No notice could be shown: the message goes to the console, and the program stops. */
  crt::fputs(msg.far());
  return TRUE;
}

void ShowMessage(WORD message, ERRORPTR error) {
  FarPtr<char> text = GetRscString(Messages_STR, message);
  FarPtr<char> ok = GetRscString(Messages_STR, MsgOk);
  if (text.isNull() || ok.isNull()) {
    error.set(GetErrorCode());
    return;
  }
  DisplayNotice(text, ok, nullptr);
  error.set(GetErrorCode());
}

}  // namespace notepad
