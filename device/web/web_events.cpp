/*
 * Unpacks one word from the page and refuses a kind, key or direction out of range, so that later
 * casts to those enums hold.
 */
#include "device/web/web_events.h"

namespace device::web {

std::optional<PageEvent> decodePageEvent(std::int32_t word) {
  const auto bits = static_cast<std::uint32_t>(word);
  const auto kind = bits & 0xFU;
  PageEvent e;
  // For example, 0x00500641 is kind 1 with a = 0x064 = 100 and b = 0x050 = 80.
  e.a = static_cast<int>((bits >> 4U) & 0xFFFU);
  e.b = static_cast<int>((bits >> 16U) & 0xFFFU);
  if (kind < 1 || kind > static_cast<std::uint32_t>(PageEvent::Kind::Bounds)) {
    return std::nullopt;
  }
  e.kind = static_cast<PageEvent::Kind>(kind);
  if (e.kind == PageEvent::Kind::Key && e.a > static_cast<int>(Key::Delete)) {
    return std::nullopt;
  }
  if (e.kind == PageEvent::Kind::MovePointer &&
      e.a > static_cast<int>(KeyboardPen::Direction::Down)) {
    return std::nullopt;
  }
  return e;
}

}  // namespace device::web
