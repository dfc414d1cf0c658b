// Calls EVTGETEVENT and nothing else of the gate.
#include "gate/services.h"

int main() {
  machine::Machine m;
  m.boot();
  m.loadProgram({"ONE.EXE"});
  m.runAsProgram([] { EVTGETEVENT(nullptr, nullptr); });
  return 0;
}
