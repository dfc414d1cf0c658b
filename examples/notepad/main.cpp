/* The program's entry and its two bookends: start-up beside the environment, and shutdown. */
#include "gate/services.h"
#include "machine/crt.h"
#include "notepad.h"
#include "verbs/verbs.h"

namespace notepad {

const machine::ProgramStatic<BOOLEAN> oldKbnav;

namespace {

const machine::ProgramString kRscSuffix("Rsc");
const WORD kNotFound = 9000;
const int kNotFoundStatus = 255;

/* The exit status of a failed initialisation: initError - 9000, low 8 bits, never 0. */
int initErrorStatus(WORD initError) {
  int status = static_cast<WORD>(initError - kNotFound) & 0xFF;
  return status == 0 ? kNotFoundStatus : status;
}

}  // namespace

SWORD main(SWORD argc, FarPtr<FarPtr<char>> argv) {
  machine::Local<WORD> error(0);
  WORD rscFileId = 0;
  if (argc != 0) {
    rscFileId = StartApplication(argv.get(), error.far());
  }
  if (!CheckError(error)) {
    EventLoop();
  }
  StopApplication(rscFileId);
}

WORD StartApplication(FarPtr<char> exePath, ERRORPTR error) {
  oldKbnav = static_cast<BOOLEAN>(KBDUIDISABLE() & 0xFF);
  WORD initError = PADINITIALIZE();
  if (initError != 0) {
    crt::printf("Scribant! initialization error: %u\n", initError);
    crt::exit(initErrorStatus(initError));
  }
  /* The resources: appended to the program's own file, or in the file beside it whose name
     ends in "Rsc" instead of the last three characters. */
  WORD rscFileId = RSCOPENRESOURCEFILE(exePath, error);
  if (error.get() != 0) {
    WORD length = crt::strlen(exePath);
    FarPtr<char> path = length >= 3 ? crt::strdup(exePath) : FarPtr<char>(nullptr);
    if (!path.isNull()) {
      crt::strcpy(path + (length - 3), kRscSuffix.far());
      rscFileId = RSCOPENRESOURCEFILE(path, error);
      crt::free(path);
    }
  }
  /* A fresh history: the forms the user leaves from here on. */
  InitStack();
  PostEvent(appStartEvent, 0);
  return rscFileId;
}

void StopApplication(WORD rscFileId) {
  machine::Local<WORD> error(0);
  RSCCLOSERESOURCEFILE(rscFileId, error.far());
  PADTERMINATE();
  if (oldKbnav != 0) {
    KBDUIENABLE();
  }
  crt::exit(0);
}

}  // namespace notepad
