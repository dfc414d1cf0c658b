// How fast the drawing library fills, inverts and writes on a whole 640x480 display.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "scribant/gfx/painter.h"
#include "scribant/gfx/wrap.h"

namespace {

using namespace scribant::gfx;

struct Display {
  std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(80 * 480);
  Surface surface{bits, 640, 480, 80};
  Painter painter{surface};
};

void BM_FillScreenSolid(benchmark::State& state) {
  Display d;
  for (auto _ : state) {
    d.painter.fill({0, 0, 640, 480}, kSolid);
    benchmark::DoNotOptimize(d.bits.data());
  }
}
BENCHMARK(BM_FillScreenSolid);

void BM_FillScreenGreyUnaligned(benchmark::State& state) {
  Display d;
  for (auto _ : state) {
    d.painter.fill({3, 1, 631, 477}, kGrey);
    benchmark::DoNotOptimize(d.bits.data());
  }
}
BENCHMARK(BM_FillScreenGreyUnaligned);

void BM_InvertScreen(benchmark::State& state) {
  Display d;
  for (auto _ : state) {
    d.painter.invert({0, 0, 640, 480});
    benchmark::DoNotOptimize(d.bits.data());
  }
}
BENCHMARK(BM_InvertScreen);

// A rounded button inverted, as the pen pressing it shows it.
void invertButton(benchmark::State& state, const Rect& button, int cornerDiameter) {
  Display d;
  for (auto _ : state) {
    d.painter.invert(button, cornerDiameter);
    benchmark::DoNotOptimize(d.bits.data());
  }
}

void BM_InvertRoundedButton(benchmark::State& state) {
  invertButton(state, {101, 203, 120, 40}, 16);
}
BENCHMARK(BM_InvertRoundedButton);

// The lock application's Lock button: 200x80 at an x that is not a multiple of 8, so that each
// row's run is 26 bytes and its last piece overlaps the one before it.
void BM_InvertLockButtonPressed(benchmark::State& state) {
  invertButton(state, {220, 160, 200, 80}, 10);
}
BENCHMARK(BM_InvertLockButtonPressed);

void BM_FrameRounded(benchmark::State& state) {
  Display d;
  for (auto _ : state) {
    d.painter.frame({101, 203, 120, 40}, FrameType::Rounded, 16);
    benchmark::DoNotOptimize(d.bits.data());
  }
}
BENCHMARK(BM_FrameRounded);

void BM_TextLine(benchmark::State& state) {
  Display d;
  const std::string line(80, 'W');
  const Font& font = fontById(static_cast<std::uint16_t>(state.range(0)));
  for (auto _ : state) {
    d.painter.text(0, 100, line, font);
    benchmark::DoNotOptimize(d.bits.data());
  }
  state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_TextLine)->Arg(0)->Arg(2);

void BM_WrapNotice(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 20; ++i) {
    text += "The resource file could not be read because it is damaged. ";
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(wrapText(text, fontById(0), 400));
  }
}
BENCHMARK(BM_WrapNotice);

void BM_SaveRestoreNotice(benchmark::State& state) {
  Display d;
  for (auto _ : state) {
    const SavedArea saved = d.painter.save({117, 141, 406, 198});
    d.painter.restore(saved);
    benchmark::DoNotOptimize(d.bits.data());
  }
}
BENCHMARK(BM_SaveRestoreNotice);

}  // namespace
