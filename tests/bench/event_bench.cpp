// The lock button's select event through the application's whole chain: the event loop, its
// four handlers (the form's, the lock button's, the application's, the code start's), the
// environment's default handling and the inversion of the button, at several depths of the
// queue.
//
// Each iteration queues `depth` select events and runs the application's event loop, which
// takes them one after the other and ends when the queue is empty (an empty queue with no
// device gives appStopEvent, which passes the chain too). The rate counts the select events
// only; the loop's start and the stop event's pass are part of each iteration's time.
#include "lock_app.h"
#include "pair.h"

namespace {

void SelectEventThroughTheChain(benchmark::State& state) {
  const auto depth = static_cast<std::size_t>(state.range(0));
  bench::LockApp app(depth + 1);
  EVENTTYPE select{};
  select.eType = ctlSelectEvent;
  select.data1 = Latchet_BTN;
  std::vector<double> perEvent;
  app.m.runAsProgram([&] {
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      for (std::size_t i = 0; i < depth; ++i) {
        app.env->queue().add(select);
      }
      latchet::EventLoop();
      const auto end = std::chrono::steady_clock::now();
      perEvent.push_back(std::chrono::duration<double, std::nano>(end - start).count() /
                         static_cast<double>(depth));
    }
  });
  const double ns = bench::median(perEvent);
  state.counters["ns_per_event"] = ns;
  state.counters["events_per_second"] = ns > 0 ? 1e9 / ns : 0;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(depth));
}
BENCHMARK(SelectEventThroughTheChain)->ArgName("depth")->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
