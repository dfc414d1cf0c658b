/*
 * Keeps one copy of the program's display, hands it to the page whenever it changes, and turns
 * what the page sends back into input. displayChanged renews the copy and shows the changed rows,
 * next asks the script player or waits on the page, and take passes each page event to the input
 * loop. The pen calls are given the held copy, so they act on the picture the page was last shown.
 * The bounds travel separately, as a layer of the same size as that copy.
 */
#include "device/web/web_device.h"

#include <algorithm>

#include "device/web/page_bridge.h"

namespace device::web {

WebDevice::WebDevice(DisplaySource display, std::unique_ptr<ScriptPlayer> player,
                     BoundsSource bounds, bool boundsFromStart)
    : display_(std::move(display)),
      player_(std::move(player)),
      bounds_(std::move(bounds), boundsFromStart) {
  picture_ = display_ ? display_() : DisplayImage::blank(kDisplayWidth, kDisplayHeight);
  show(0, picture_.height);
  if (bounds_.on()) {
    showBounds();
  }
}

void WebDevice::show(int first, int end) const {
  latchet_page_show(picture_.bits.data(), picture_.width, picture_.height, picture_.stride, first,
                    end);
}

void WebDevice::showBounds() {
  if (!bounds_.on()) {
    latchet_page_bounds(nullptr, 0, 0);
    return;
  }
  // Every pixel goes back to 0, which is fully transparent in ARGB, so nothing of the bounds drawn
  // last time remains.
  layer_.assign(static_cast<std::size_t>(picture_.width) * static_cast<std::size_t>(picture_.height),
                0);
  drawBounds(ArgbCanvas{layer_, picture_.width, picture_.height, picture_.width, 1},
             bounds_.bounds(), kPagePaper);
  latchet_page_bounds(layer_.data(), picture_.width, picture_.height);
}

void WebDevice::toggleBounds() {
  if (bounds_.toggle()) {
    showBounds();
  }
}

void WebDevice::displayChanged(DisplayChanges& changes) {
  if (player_) {
    // The rows not asked for now are found with those of the next frame. (The clock is read
    // once: in the page each reading goes out to JavaScript.)
    const std::uint32_t now = clock_.now();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF8 to 8 it is 16, and
    // a frame is due.
    if (now - lastFrame_ < kFrameMs) {
      return;
    }
    lastFrame_ = now;
    frameDue_ = true;
  }
  if (!display_) {
    return;
  }
  const DisplayChange& change = changes.rows();
  const bool moved = bounds_.moved();
  if (change.kind != DisplayChange::Kind::None) {
    DisplayImage now = display_();
    // Compared before the move below, which replaces the old size.
    const bool turned = now.width != picture_.width || now.height != picture_.height;
    picture_ = std::move(now);
    int first = 0;
    int end = picture_.height;
    if (change.kind == DisplayChange::Kind::Rows) {
      first = std::clamp(change.first, 0, picture_.height);
      // The end is clamped from first, not from 0, so the range may be empty but not reversed:
      // rows 150 to 400 of a 160-row picture become 150 to 160.
      end = std::clamp(change.end, first, picture_.height);
    }
    show(first, end);
    // The page draws the bounds it has over the rows shown; a turned picture needs them anew.
    if (turned && bounds_.on()) {
      showBounds();
      return;
    }
  }
  if (moved) {
    showBounds();
  }
}

void WebDevice::take(const PageEvent& e) {
  const Point at{e.a, e.b};
  switch (e.kind) {
    case PageEvent::Kind::PenDown:
      input_.penDown(at, picture_);
      break;
    case PageEvent::Kind::PenMove:
      input_.penMove(at, picture_);
      break;
    case PageEvent::Kind::PenUp:
      input_.penUp(at, picture_);
      break;
    case PageEvent::Kind::Key:
      input_.push(Input::press(static_cast<Key>(e.a), static_cast<std::uint8_t>(e.b)));
      break;
    case PageEvent::Kind::End:
      input_.end();
      break;
    case PageEvent::Kind::Lift:
      input_.lift();
      break;
    case PageEvent::Kind::MovePointer:
      input_.movePointer(static_cast<KeyboardPen::Direction>(e.a), e.b != 0, picture_);
      break;
    case PageEvent::Kind::Tap:
      input_.tap(picture_);
      break;
    case PageEvent::Kind::Bounds:
      toggleBounds();
      break;
  }
}

std::optional<Input> WebDevice::next() {
  if (player_) {
    if (frameDue_) {
      // Cleared before yielding, so the browser runs once for a due frame and not before each
      // input of the script.
      frameDue_ = false;
      // The page shows the frame, and stays alive; of its own events only F2 counts meanwhile.
      const std::optional<PageEvent> e = decodePageEvent(latchet_page_yield());
      if (e && e->kind == PageEvent::Kind::Bounds) {
        toggleBounds();
      }
    }
    return player_->next();
  }
  return input_.next([this] {
    if (const std::optional<PageEvent> e = decodePageEvent(latchet_page_wait())) {
      take(*e);
    }
  });
}

std::uint32_t WebDevice::now() const {
  return player_ ? player_->now() : input_.now();
}

bool WebDevice::ended() const {
  return player_ ? player_->ended() : input_.ended();
}

void WebDevice::finish() {
  if (bounds_.on()) {
    // Switched off first, so that showBounds takes its branch that hands the page no layer.
    bounds_.toggle();
    showBounds();
  }
  if (display_) {
    picture_ = display_();
    show(0, picture_.height);
  }
}

}  // namespace device::web
