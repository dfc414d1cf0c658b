// The functions of the web page that the web device calls (page_bridge.js, linked into every
// pen application of the web build). The page keeps the canvas, the pen and the keys; the
// device hands it the picture and asks it for input.
#pragma once

#include <cstdint>

extern "C" {

// Shows rows [first, end) of the 1 bpp picture (width x height, stride bytes a row, the most
// significant bit leftmost, a set bit is ink). A picture of another size than the last one
// turns the canvas.
void latchet_page_show(const std::uint8_t* bits, int width, int height, int stride, int first,
                       int end);
// Waits, without blocking the browser, for the next event of the page and returns it packed
// (web_events.h). The program's stack is put aside while the page runs.
std::int32_t latchet_page_wait();
// Lets the browser run once (draw, take its events) before the program goes on: a script
// played on the page does, about once a frame. Returns an event of the page that came
// meanwhile and is for the device while a script plays (F2's), or 0.
std::int32_t latchet_page_yield();
// Shows the bounds of the form's objects over the picture (device/bounds.h): width x height
// ARGB pixels, one a display pixel, 0 where the picture shows through, kPagePaper where the
// page's paper is drawn (the plates of the labels); null to show the picture alone. The
// picture itself is not changed.
void latchet_page_bounds(const std::uint32_t* pixels, int width, int height);
}

namespace device::web {

// The pixels of the bounds that the page draws in the paper colour of its look.
inline constexpr std::uint32_t kPagePaper = 0x00000001;

}  // namespace device::web
