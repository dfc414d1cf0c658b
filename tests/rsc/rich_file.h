// A resource file that uses everything the model holds: several forms, controls of every kind
// with groups, fonts, frames, values and flags, lists (with a title, rows and a choice, hidden,
// empty), texts with Latin-1 and control bytes, empty texts, extreme values, and string tables
// (one empty).
#pragma once

#include <string>

#include "scribant/rsc/model.h"

namespace rsc_test {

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

  Form empty;
  empty.id = 1;
  empty.symbol = "Empty_FRM";
  empty.rect = {1, 2, 3, 4};

  file.forms = {lock, options, empty};
  file.stringTables = {
      {1, "Messages_STR", {"Locked.", "", std::string("nul\0inside", 10), "\xE9t\xE9"}},
      {0x8002, "None_STR", {}},
  };
  return file;
}

}  // namespace rsc_test
