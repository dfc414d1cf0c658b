// Drawing as the program asks for it: the whole lock form erased and drawn through the gate,
// and the lock button inverted by the environment's handler against a host XOR of the very
// bytes it covers.
#include <cstring>

#include "lock_app.h"
#include "machine/memory_map.h"
#include "machine/program.h"
#include "pair.h"
#include "scribant/services/services.h"

namespace {

void EraseAndDrawTheLockForm(benchmark::State& state) {
  bench::LockApp app;
  const WORD window = app.window;
  app.m.runAsProgram([&] {
    bench::runOne(state, 10, "ns", [&] {
      FRMERASEFORM(window);
      FRMDRAWFORM(window, TRUE, TRUE);
    });
  });
}
BENCHMARK(EraseAndDrawTheLockForm);

void InvertTheLockButton(benchmark::State& state) {
  bench::LockApp app;
  const scribant::LoadedForm& form = *app.env->form(Latchet_FRM);
  const scribant::Window& window = *app.env->window(form.window);
  app.m.runAsProgram([&] {
    WORD index = 0;
    for (WORD i = 1; i <= form.record->numControls; ++i) {
      if ((form.record->control + (i - 1))->theControl.ctrlId == Latchet_BTN) {
        index = i;
      }
    }
    const RECTANGLETYPE r = FRMGETCONTROLPTR(form.window, index)->rect;
    // The handler's arguments on the stack, under a far return address, as the gate leaves
    // them: the rectangle (in the lock form's window, which is the drawing window) and 0.
    machine::Local<RECTANGLETYPE> rect(r);
    app.m.push(rect.far().segment());
    app.m.push(rect.far().offset());
    app.m.push(0);
    app.m.push(0);
    app.m.push(0);
    const gate::ServiceSignature& s = *gate::findService(std::string_view("WININVERTRECTANGLE"));

    // The same pixels on the display: rows y .. y + height, bytes x / 8 .. (x + width - 1) / 8,
    // the edge bytes masked.
    const int x = window.bounds.x + r.topLeft.x;
    const int y = window.bounds.y + r.topLeft.y;
    const int first = x / 8;
    const int last = (x + r.extent.x - 1) / 8;
    const auto firstMask = static_cast<std::uint8_t>(0xFFU >> (x % 8));
    const auto lastMask = static_cast<std::uint8_t>(0xFFU << (7 - (x + r.extent.x - 1) % 8));
    std::uint8_t* display = app.m.memory()
                                .bytes(machine::linearOf(machine::memory_map::kDisplay, 0),
                                       std::size_t{machine::memory_map::kDisplayStride} *
                                           machine::memory_map::kDisplayHeight)
                                .data();
    const int stride = machine::memory_map::kDisplayStride;
    bench::runPair(
        state, 100, {"handler_ns", "xor_ns", "handler_per_xor"},
        [&] {
          scribant::ServiceCall call(app.m, s, nullptr);
          scribant::services::WININVERTRECTANGLE(*app.env, call);
          benchmark::ClobberMemory();
        },
        [&] {
          for (int row = y; row < y + r.extent.y; ++row) {
            std::uint8_t* p = display + row * stride;
            if (first == last) {
              p[first] ^= static_cast<std::uint8_t>(firstMask & lastMask);
              continue;
            }
            p[first] ^= firstMask;
            for (int b = first + 1; b < last; ++b) {
              p[b] = static_cast<std::uint8_t>(~p[b]);
            }
            p[last] ^= lastMask;
          }
          benchmark::ClobberMemory();
        });
  });
}
BENCHMARK(InvertTheLockButton);

}  // namespace
