// The lock application started on a machine with the environment resident, its form open, and
// nothing reading the trace: the state in which a person uses it.
#pragma once

#include <memory>

#include "app/latchet.h"
#include "gate/services.h"
#include "machine/machine.h"
#include "resources/latchet_ids.h"
#include "scribant/environment.h"
#include "tests/support/host_drive.h"

namespace bench {

struct LockApp {
  explicit LockApp(std::size_t queueCapacity = scribant::EventQueue::kDefaultCapacity) {
    m.boot();
    scribant::Options options;
    options.queueCapacity = queueCapacity;
    env = std::make_unique<scribant::Environment>(m, options);
    env->trace().setKeep(false);
    // The program's path is its resource file's, on drive H: (host_drive.h).
    m.loadProgram({test_support::onHostDrive(m, LATCHET_RSC)});
    m.runAsProgram([this] {
      machine::Local<WORD> error(0);
      latchet::StartApplication(m.argv().get(), error.far());
      latchet::EventLoop();  // the start event opens the form; the empty queue ends the loop
    });
    window = env->form(Latchet_FRM)->window;
  }

  machine::Machine m;
  std::unique_ptr<scribant::Environment> env;
  WORD window = 0;
};

}  // namespace bench
