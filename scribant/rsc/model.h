// A resource file as the environment uses it: forms with their controls, fields, lists,
// graphics and canvases, string tables, and canvas resources (pictures that forms share by ID).
// The binary format that stores it is described in docs/resource-format.md.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace scribant::rsc {

struct Rect {
  std::int16_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class ControlKind : std::uint16_t {
  Button = 0,
  PushButton = 1,
  CheckBox = 2,
  RepeatButton = 3
};
enum class FrameType : std::uint16_t { None = 0, Rectangle = 1, Bold = 2, Rounded = 3, Popup = 4 };

// Fonts: 0 standard, 1 bold, 2 large. The environment draws them; any value is stored as given.
enum class Font : std::uint16_t { Standard = 0, Bold = 1, Large = 2 };

// The frame a control of this kind has unless its source says otherwise.
constexpr std::uint16_t defaultFrameType(ControlKind kind) {
  switch (kind) {
    case ControlKind::Button:
    case ControlKind::RepeatButton:
      return static_cast<std::uint16_t>(FrameType::Rounded);
    case ControlKind::PushButton:
      return static_cast<std::uint16_t>(FrameType::Rectangle);
    case ControlKind::CheckBox:
      return static_cast<std::uint16_t>(FrameType::None);
  }
  return static_cast<std::uint16_t>(FrameType::None);
}

// The corner diameter of a frame unless its source says otherwise.
constexpr std::uint16_t defaultFrameDiam(std::uint16_t frameType) {
  return frameType == static_cast<std::uint16_t>(FrameType::Rounded) ? 10 : 0;
}

struct Control {
  std::uint16_t id = 0;  // nonzero, unique among the form's controls
  std::string symbol;    // kept in the file: the environment's trace shows it
  ControlKind kind = ControlKind::Button;
  Rect rect;
  std::string label;  // the text drawn on the control (may be empty)
  std::uint16_t font = 0;
  std::uint16_t group = 0;  // 0: in no group; push buttons of one group exclude each other
  bool enabled = true, visible = true;
  std::uint16_t frameType = defaultFrameType(ControlKind::Button);
  std::uint16_t frameDiam = defaultFrameDiam(defaultFrameType(ControlKind::Button));
  std::int16_t value = 0, minValue = 0, maxValue = 0;  // value 1: on/chosen (check/push buttons)
  std::uint8_t textJust = 0;                           // 0 centred, 1 left, 2 right
  friend bool operator==(const Control&, const Control&) = default;
};

// A control of the given kind with that kind's default frame.
inline Control defaultControl(ControlKind kind) {
  Control c;
  c.kind = kind;
  c.frameType = defaultFrameType(kind);
  c.frameDiam = defaultFrameDiam(c.frameType);
  return c;
}

// A field: text the user edits with the pen and the keys. Its property bits are those of the
// field record's kind word (docs/environment.md).
struct Field {
  std::uint16_t id = 0;  // nonzero, unique among the form's fields and distinct from its
                         // controls and lists
  std::string symbol;
  Rect rect;
  std::uint16_t font = 0;
  std::uint16_t maxLength = 80;  // 1 to 32767 bytes
  std::string text;              // the initial text, at most maxLength bytes
  bool editable = true, singleLine = false, underlined = false, numeric = false;
  bool rightAligned = false, enabled = true;
  friend bool operator==(const Field&, const Field&) = default;
};

// A list of texts the user chooses one of; it scrolls when it has more items than rows.
struct List {
  std::uint16_t id = 0;  // nonzero, unique among the form's lists and distinct from its controls
  std::string symbol;
  Rect rect;
  std::string title;  // empty: no title row
  std::uint16_t font = 0;
  std::uint16_t frameType = static_cast<std::uint16_t>(FrameType::Rectangle);
  bool visible = true;
  std::uint16_t rows = 0;          // rows shown; 0: as many as the rect holds
  std::uint16_t choice = 0;        // the item chosen at first, from 1; 0: none
  std::vector<std::string> items;  // no item holds a NUL byte (items are handed out NUL-ended)
  friend bool operator==(const List&, const List&) = default;
};

// A graphic: a static text of a form, drawn at the top-left corner of its rect in its font,
// through its pattern.
inline constexpr std::uint8_t kPatternSolid = 0;    // drawn in solid ink (enabled)
inline constexpr std::uint8_t kPatternCurrent = 1;  // any value but 0 and 2: the current pattern
inline constexpr std::uint8_t kPatternGrey = 2;     // drawn in grey (disabled)

struct Graphic {
  std::uint16_t id = 0;  // nonzero, unique among the form's graphics
  std::string symbol;
  Rect rect;
  std::string text;
  std::uint16_t font = 0;
  std::uint8_t pattern = kPatternSolid;
  friend bool operator==(const Graphic&, const Graphic&) = default;
};

// The bytes of a picture's rows. They never change once made, and copies share them: however
// many canvases of a file show one picture, it is held once.
class Pixels {
 public:
  Pixels() = default;
  // Implicit, as a vector of bytes is: a picture is made from the rows it is given.
  Pixels(std::vector<std::uint8_t> bytes)
      : bytes_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}
  Pixels(std::initializer_list<std::uint8_t> bytes) : Pixels(std::vector<std::uint8_t>(bytes)) {}

  const std::uint8_t* data() const { return bytes_ ? bytes_->data() : nullptr; }
  std::size_t size() const { return bytes_ ? bytes_->size() : 0; }
  bool empty() const { return size() == 0; }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return bytes_ ? bytes_->data() + bytes_->size() : nullptr; }
  std::uint8_t operator[](std::size_t i) const { return (*bytes_)[i]; }
  operator std::span<const std::uint8_t>() const { return {data(), size()}; }

  // Whether both hold the very same bytes, not a copy of them.
  bool sameAs(const Pixels& other) const { return bytes_ != nullptr && bytes_ == other.bytes_; }

  friend bool operator==(const Pixels& a, const Pixels& b) {
    return a.bytes_ == b.bytes_ || std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

// A picture of 1 bit a pixel: rows of rowBytes() bytes, the top row first, the most significant
// bit of a byte its leftmost pixel, a set bit ink. Bits past the width in a row's last byte
// are padding and mean nothing. Width and height are 1 to kMaxImageSide.
inline constexpr std::uint16_t kMaxImageSide = 640;

struct Image {
  std::uint16_t width = 0, height = 0;
  Pixels bits;
  std::size_t rowBytes() const { return (std::size_t{width} + 7) / 8; }
  std::size_t byteSize() const { return rowBytes() * height; }
  bool ink(int x, int y) const {
    return (bits[static_cast<std::size_t>(y) * rowBytes() + static_cast<std::size_t>(x) / 8] &
            (0x80U >> (x % 8))) != 0;
  }
  friend bool operator==(const Image&, const Image&) = default;
};

// A canvas: a picture on a form, drawn at the top-left corner of its rect and clipped to it.
// The picture is the canvas's own, or a canvas resource that forms share.
struct Canvas {
  std::uint16_t id = 0;  // nonzero, unique among the form's canvases
  std::string symbol;
  Rect rect;
  std::uint16_t resourceId = 0;  // the canvas resource shown; 0: the canvas's own image
  Image image;                   // only when resourceId is 0
  friend bool operator==(const Canvas&, const Canvas&) = default;
};

struct Form {
  std::uint16_t id = 0;  // nonzero, unique among the file's forms
  std::string symbol;
  Rect rect;
  std::string title;  // empty: no title bar
  std::uint16_t frameType = static_cast<std::uint16_t>(FrameType::Bold);
  bool modal = false;
  std::uint16_t staticTextFont = 0, fieldFont = 0;
  std::vector<Control> controls;  // in form order: index 1 is controls[0]
  std::vector<Field> fields;      // in form order: index 1 is fields[0]
  std::vector<List> lists;        // in form order: index 1 is lists[0]
  std::vector<Graphic> graphics;  // in form order
  std::vector<Canvas> canvases;   // in form order
  friend bool operator==(const Form&, const Form&) = default;
};

struct StringTable {
  std::uint16_t id = 0;  // nonzero, unique among the file's string tables
  std::string symbol;
  std::vector<std::string> strings;
  friend bool operator==(const StringTable&, const StringTable&) = default;
};

// A picture of its own, which canvases of any form show by its ID.
struct CanvasResource {
  std::uint16_t id = 0;  // nonzero, unique among the file's canvas resources
  std::string symbol;
  Image image;
  friend bool operator==(const CanvasResource&, const CanvasResource&) = default;
};

struct ResourceFile {
  std::vector<Form> forms;
  std::vector<StringTable> stringTables;
  std::vector<CanvasResource> canvasResources;
  friend bool operator==(const ResourceFile&, const ResourceFile&) = default;
};

}  // namespace scribant::rsc
