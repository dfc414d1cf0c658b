// The road into the environment: a service call through the gate (arguments on the simulated
// stack, the entry, the dispatch) against the same service's handler called directly, a
// two-argument lookup, the heap allocations of a call, and an event through the queue.
#include "allocations.h"
#include "lock_app.h"
#include "machine/program.h"
#include "pair.h"
#include "scribant/services/services.h"

namespace {

constexpr std::size_t kBatch = 1000;

const gate::ServiceSignature& signature(const char* name) {
  return *gate::findService(std::string_view(name));
}

void NoArgumentService(benchmark::State& state) {
  bench::LockApp app;
  const gate::ServiceSignature& s = signature("WINGETACTIVEWINDOW");
  app.m.runAsProgram([&] {
    bench::runPair(
        state, kBatch, {"gate_ns", "direct_ns", "gate_per_direct"},
        [] { benchmark::DoNotOptimize(WINGETACTIVEWINDOW()); },
        [&] {
          // What the environment does for the call once it has it: the call's record and the
          // handler, with the answer in AX.
          scribant::ServiceCall call(app.m, s, nullptr);
          scribant::services::WINGETACTIVEWINDOW(*app.env, call);
          benchmark::DoNotOptimize(app.m.regs().ax);
        });
  });
}
BENCHMARK(NoArgumentService);

void TwoArgumentLookup(benchmark::State& state) {
  bench::LockApp app;
  const WORD window = app.window;
  app.m.runAsProgram([&] {
    bench::runOne(state, kBatch, "gate_ns",
                  [&] { benchmark::DoNotOptimize(FRMGETCONTROLPTR(window, 1)); });
  });
}
BENCHMARK(TwoArgumentLookup);

// Heap allocations per call of the services of the lock button's select event, untraced.
void AllocationsPerCall(benchmark::State& state) {
  bench::LockApp app;
  const WORD window = app.window;
  std::uint64_t calls = 0;
  std::uint64_t allocations = 0;
  app.m.runAsProgram([&] {
    machine::Local<EVENTTYPE> event(EVENTTYPE{});
    machine::Local<WORD> error(0);
    machine::Local<RECTANGLETYPE> rect(RECTANGLETYPE{{0, 0}, {8, 8}});
    for (auto _ : state) {
      const std::uint64_t before = bench::allocationsSoFar();
      event->eType = ctlSelectEvent;
      event->data1 = 0;
      EVTADDEVENTTOQUEUE(event.far(), error.far());
      EVTGETEVENT(event.far(), error.far());
      benchmark::DoNotOptimize(FRMGETFORMID(WINGETACTIVEWINDOW()));
      benchmark::DoNotOptimize(FRMGETWINDOWHANDLE(Latchet_FRM));
      benchmark::DoNotOptimize(FRMGETCONTROLINDEX(window, Latchet_BTN));
      benchmark::DoNotOptimize(FRMGETCONTROLPTR(window, 1));
      WININVERTRECTANGLE(rect.far(), 0);
      benchmark::DoNotOptimize(FRMHANDLEEVENT(event.far(), error.far()));
      allocations += bench::allocationsSoFar() - before;
      calls += 10;
    }
  });
  state.counters["allocations_per_call"] =
      calls == 0 ? 0 : static_cast<double>(allocations) / static_cast<double>(calls);
}
BENCHMARK(AllocationsPerCall);

void NineArgumentService(benchmark::State& state) {
  bench::LockApp app;
  app.env->faults().add("WINDISPLAYNOTICE=1");  // answered at once, without showing the notice
  app.m.runAsProgram([&] {
    machine::Local<WORD> error(0);
    const FarPtr<const char> text(0x5000, 0);
    bench::runOne(state, kBatch, "gate_ns", [&] {
      benchmark::DoNotOptimize(
          WINDISPLAYNOTICE(nullptr, text, 0, text, 0, nullptr, 0, nullptr, error.far()));
    });
  });
}
BENCHMARK(NineArgumentService);

void TracedNoArgumentService(benchmark::State& state) {
  bench::LockApp app;
  app.env->trace().setKeep(true);
  app.m.runAsProgram([&] {
    bench::runOne(state, kBatch, "gate_ns", [&] {
      benchmark::DoNotOptimize(WINGETACTIVEWINDOW());
      if (app.env->trace().entries().size() > 100000) {
        app.env->trace().clear();
      }
    });
  });
}
BENCHMARK(TracedNoArgumentService);

void EventThroughTheQueue(benchmark::State& state) {
  bench::LockApp app;
  app.m.runAsProgram([&] {
    machine::Local<EVENTTYPE> event(EVENTTYPE{});
    machine::Local<WORD> error(0);
    event->eType = appTickEvent;
    bench::runOne(state, kBatch, "add_and_get_ns", [&] {
      EVTADDEVENTTOQUEUE(event.far(), error.far());
      EVTGETEVENT(event.far(), error.far());
    });
  });
}
BENCHMARK(EventThroughTheQueue);

}  // namespace
