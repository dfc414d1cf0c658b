// The cost of the road into the environment: a service call through the gate (arguments on the
// simulated stack, the entry, the dispatch, the trace), and an event's trip through the queue.
#include <benchmark/benchmark.h>

#include "gate/services.h"
#include "machine/program.h"
#include "scribant/environment.h"

namespace {

struct Booted {
  Booted() {
    m.boot();
    env = std::make_unique<scribant::Environment>(m);
    m.loadProgram({"C:\\BENCH.EXE"});
    m.runAsProgram([] { PADINITIALIZE(); });
  }
  machine::Machine m;
  std::unique_ptr<scribant::Environment> env;
};

void NoArgumentService(benchmark::State& state) {
  Booted b;
  b.env->trace().setKeep(state.range(0) != 0);
  b.m.runAsProgram([&] {
    for (auto _ : state) {
      benchmark::DoNotOptimize(WINGETACTIVEWINDOW());
      if (state.range(0) != 0 && b.env->trace().entries().size() > 100000) {
        b.env->trace().clear();
      }
    }
  });
}
BENCHMARK(NoArgumentService)->Arg(0)->Arg(1)->ArgName("keepTrace");

void NineArgumentService(benchmark::State& state) {
  Booted b;
  b.env->trace().setKeep(false);
  b.env->faults().add("WINDISPLAYNOTICE=1");  // answered at once, without showing the notice
  b.m.runAsProgram([&] {
    machine::Local<WORD> error(0);
    const FarPtr<const char> text(0x5000, 0);
    for (auto _ : state) {
      benchmark::DoNotOptimize(
          WINDISPLAYNOTICE(nullptr, text, 0, text, 0, nullptr, 0, nullptr, error.far()));
    }
  });
}
BENCHMARK(NineArgumentService);

void EventThroughTheQueue(benchmark::State& state) {
  Booted b;
  b.env->trace().setKeep(false);
  b.m.runAsProgram([&] {
    machine::Local<EVENTTYPE> event(EVENTTYPE{});
    machine::Local<WORD> error(0);
    event->eType = appTickEvent;
    for (auto _ : state) {
      EVTADDEVENTTOQUEUE(event.far(), error.far());
      EVTGETEVENT(event.far(), error.far());
    }
  });
}
BENCHMARK(EventThroughTheQueue);

}  // namespace
