// A resource file that uses everything the model holds: several forms, controls of every kind
// with groups, fonts, frames, values and flags, fields (with their property bits, in the form's
// field font and in one of their own), lists (with a title, rows and a choice, hidden,
// empty), texts with Latin-1 and control bytes, empty texts, extreme values, string tables (one
// empty), graphics of every pattern, canvases with images of their own and canvases that show
// canvas resources, and canvas resources.
#pragma once

#include <string>

#include "scribant/rsc/model.h"

namespace rsc_test {

// 11 x 5 pixels, rows of two bytes (the last five bits of each row are padding):
//   ..#........
//   .###.......
//   ###########
//   .###.......
//   ..#........
inline scribant::rsc::Image arrowImage() {
  return {11, 5, {0x20, 0x00, 0x70, 0x00, 0xFF, 0xE0, 0x70, 0x00, 0x20, 0x00}};
}

inline scribant::rsc::ResourceFile richFile() {
  using namespace scribant::rsc;
  ResourceFile file;

  Form lock;
  lock.id = 0x8002;
  lock.symbol = "Lock_FRM";
  lock.rect = {0, 0, 640, 480};
  lock.title = "Latchet";
  Control go = defaultControl(ControlKind::Button);
  go.id = 0x8003;
  go.symbol = "Go_BTN";
  go.rect = {220, 160, 200, 80};
  go.label = "Lock";
  go.font = 1;
  Control repeat = defaultControl(ControlKind::RepeatButton);
  repeat.id = 0x8004;
  repeat.symbol = "More_BTN";
  repeat.rect = {-32768, 32767, 0, -1};
  repeat.label = "\xAB more \xBB";  // Latin-1 guillemets
  repeat.frameDiam = 4;
  repeat.value = -5;
  repeat.minValue = -32768;
  repeat.maxValue = 32767;
  repeat.textJust = 2;
  lock.controls = {go, repeat};
  List days;
  days.id = 0x8005;
  days.symbol = "Days_LST";
  days.rect = {10, 10, 100, 200};
  days.items = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  lock.lists = {days};
  // The form's field font is standard: one field in it, one in its own.
  Field code;
  code.id = 0x8008;
  code.symbol = "Code_FLD";
  code.rect = {220, 300, 200, 22};
  code.maxLength = 8;
  code.text = "1234";
  code.singleLine = code.numeric = code.rightAligned = true;
  Field note;
  note.id = 0x8009;
  note.symbol = "Note_FLD";
  note.rect = {220, 330, 200, 60};
  note.font = 2;
  note.editable = note.enabled = false;
  note.underlined = true;
  lock.fields = {code, note};
  Graphic hint;
  hint.id = 0x8006;
  hint.symbol = "Hint_GFX";
  hint.rect = {220, 260, 200, 20};
  hint.text = "Tap to lock";
  hint.font = 1;
  hint.pattern = kPatternGrey;
  lock.graphics = {hint};
  Canvas arrow;
  arrow.id = 0x8007;
  arrow.symbol = "Arrow_CNV";
  arrow.rect = {190, 180, 11, 5};
  arrow.image = arrowImage();
  lock.canvases = {arrow};

  Form options;
  options.id = 0x0100;
  options.symbol = "Options_FRM";
  options.rect = {40, 60, 560, 300};
  options.frameType = static_cast<std::uint16_t>(FrameType::Popup);
  options.modal = true;
  options.staticTextFont = 2;
  options.fieldFont = 0xFFFF;
  for (std::uint16_t i = 0; i < 3; ++i) {
    Control choice = defaultControl(ControlKind::PushButton);
    choice.id = static_cast<std::uint16_t>(0x0101 + i);
    choice.symbol = "Choice" + std::to_string(i) + "_PBN";
    choice.rect = {static_cast<std::int16_t>(20 + 100 * i), 40, 90, 30};
    choice.label = "Choice " + std::to_string(i);
    choice.group = 7;
    choice.value = i == 1 ? 1 : 0;
    choice.textJust = 1;
    options.controls.push_back(choice);
  }
  Control box = defaultControl(ControlKind::CheckBox);
  box.id = 0xFFFF;
  box.symbol = "Sound_CBX";
  box.rect = {20, 100, 200, 20};
  box.label = "Sound \"on\"\\\n\t\x01";
  box.value = 1;
  box.enabled = false;
  box.visible = false;
  box.frameType = static_cast<std::uint16_t>(FrameType::Rounded);
  box.frameDiam = 0;
  options.controls.push_back(box);
  Control blank = defaultControl(ControlKind::Button);
  blank.id = 1;
  blank.symbol = "Blank_BTN";
  blank.frameType = 999;  // any number is kept
  blank.frameDiam = 0xFFFF;
  blank.font = 0xABCD;
  options.controls.push_back(blank);
  List colours;
  colours.id = 0x0110;
  colours.symbol = "Colours_LST";
  colours.rect = {300, 40, 200, -100};
  colours.title = "Colours \"all\"";
  colours.font = 1;
  colours.frameType = 999;
  colours.rows = 4;
  colours.choice = 2;
  colours.items = {"Red", "Green",
                   "\xE9"
                   "cru",
                   ""};
  List none;
  none.id = 0xFFFE;
  none.symbol = "Empty_LST";
  none.rect = {0, 0, 10, 10};
  none.visible = false;
  options.lists = {colours, none};
  Graphic heading;
  heading.id = 1;
  heading.symbol = "Heading_GFX";
  heading.rect = {-32768, 32767, 0, -1};
  heading.text = "\xABOptions\xBB \"all\"\t";
  heading.font = 0xFFFF;
  heading.pattern = 255;  // any other value: the current pattern
  Graphic plain;
  plain.id = 0xFFFF;
  plain.symbol = "Plain_GFX";
  plain.rect = {20, 200, 100, 16};
  plain.text = "";
  options.graphics = {heading, plain};
  Canvas logo;
  logo.id = 0xFFFF;
  logo.symbol = "Logo_CNV";
  logo.rect = {0, 0, 640, 480};
  logo.resourceId = 0x8002;
  Canvas dot;
  dot.id = 1;
  dot.symbol = "Dot_CNV";
  dot.rect = {5, 5, 1, 1};
  dot.image = {1, 1, {0x80}};
  Canvas elsewhere;  // a canvas resource of another file
  elsewhere.id = 2;
  elsewhere.symbol = "Elsewhere_CNV";
  elsewhere.rect = {-5, -5, 9, 2};
  elsewhere.resourceId = 0x7777;
  options.canvases = {logo, dot, elsewhere};

  Form empty;
  empty.id = 1;
  empty.symbol = "Empty_FRM";
  empty.rect = {1, 2, 3, 4};

  file.forms = {lock, options, empty};
  file.stringTables = {
      {1, "Messages_STR", {"Locked.", "", std::string("nul\0inside", 10), "\xE9t\xE9"}},
      {0x8002, "None_STR", {}},
  };
  file.canvasResources = {
      {0x8002, "Logo_CVR", {9, 2, {0xAA, 0x80, 0xFF, 0x80}}},
  };
  return file;
}

}  // namespace rsc_test
