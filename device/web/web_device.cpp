#include "device/web/web_device.h"

#include <algorithm>

#include "device/web/page_bridge.h"

namespace device::web {

WebDevice::WebDevice(DisplaySource display, std::unique_ptr<ScriptPlayer> player)
    : display_(std::move(display)), player_(std::move(player)) {
  picture_ = display_ ? display_() : DisplayImage::blank(kDisplayWidth, kDisplayHeight);
  show(0, picture_.height);
}

void WebDevice::show(int first, int end) const {
  latchet_page_show(picture_.bits.data(), picture_.width, picture_.height, picture_.stride, first,
                    end);
}

void WebDevice::displayChanged(DisplayChanges& changes) {
  if (player_) {
    // The rows not asked for now are found with those of the next frame.
    if (clock_.now() - lastFrame_ < kFrameMs) {
      return;
    }
    lastFrame_ = clock_.now();
    frameDue_ = true;
  }
  const DisplayChange& change = changes.rows();
  if (!display_ || change.kind == DisplayChange::Kind::None) {
    return;
  }
  picture_ = display_();
  int first = 0;
  int end = picture_.height;
  if (change.kind == DisplayChange::Kind::Rows) {
    first = std::clamp(change.first, 0, picture_.height);
    end = std::clamp(change.end, first, picture_.height);
  }
  show(first, end);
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
  }
}

std::optional<Input> WebDevice::next() {
  if (player_) {
    if (frameDue_) {
      frameDue_ = false;
      latchet_page_yield();  // the page shows the frame, and stays alive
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
  if (display_) {
    picture_ = display_();
    show(0, picture_.height);
  }
}

}  // namespace device::web
