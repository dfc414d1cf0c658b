// The resource decoder on any bytes, and every lookup the environment does on what it decodes.
//
// Any input: the decoder answers a file or an error that says where, never reading outside the
// bytes. An input refused only for its checksum is read again with the checksum put right, so
// that changes to a block of 1.2 or later reach what lies past the check. A file that decodes is
// stored again and must decode to the same model. Then it is opened in the environment, which loads
// every form, draws it, looks up every object by index and by ID (one past the end and 0 as well),
// reads every string table and canvas resource, draws every control and list, takes taps on every
// object and a few keys through its default form handling, and disposes of the forms again. None of
// that may fault the machine.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "scribant/rsc/appended.h"
#include "scribant/rsc/checksum.h"
#include "scribant/rsc/decode.h"
#include "scribant/rsc/encode.h"
#include "scribant/rsc/errors.h"
#include "scribant/rsc/format.h"
#include "world.h"

namespace {

using fuzz::World;
namespace rsc = scribant::rsc;

const machine::FarAddr kError(World::kScratch, 0);
const machine::FarAddr kEvent(World::kScratch, 0x10);
const machine::FarAddr kOut(World::kScratch, 0x40);   // a word or a far pointer answered
const machine::FarAddr kOut2(World::kScratch, 0x48);  // a second one
const machine::FarAddr kText(World::kScratch, 0x80);  // "Tuesday", NUL-terminated

void checkRoundTrip(const rsc::ResourceFile& file) {
  std::vector<std::uint8_t> again;
  try {
    again = rsc::encode(file);
  } catch (const rsc::FormatError& e) {
    fuzz::fault(std::string("a decoded file cannot be stored: ") + e.what());
  }
  const rsc::DecodeResult back = rsc::decode(again);
  if (!back) {
    fuzz::fault("a stored file does not decode: " + back.error().message);
  }
  if (!(back.file() == file)) {
    fuzz::fault("a stored file decodes to another file");
  }
}

// The small words worth trying as an index or an ID of a form's objects.
std::vector<std::uint32_t> objectWords(const rsc::Form& f) {
  std::vector<std::uint32_t> out{0, 0xFFFF};
  const std::size_t most =
      std::max({f.controls.size(), f.lists.size(), f.graphics.size(), f.canvases.size()});
  for (std::size_t i = 1; i <= most + 1; ++i) {
    out.push_back(static_cast<std::uint32_t>(i));
  }
  for (const auto& c : f.controls)
    out.push_back(c.id);
  for (const auto& l : f.lists)
    out.push_back(l.id);
  for (const auto& g : f.graphics)
    out.push_back(g.id);
  for (const auto& c : f.canvases)
    out.push_back(c.id);
  return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Every service that looks up a form's objects by window and a word (an index, an ID or a
// group) is asked for every word worth trying; the records it answers, by the kind the
// service's name gives, are kept for the services that take them.
struct Records {
  std::vector<std::uint32_t> controls, lists, fields;
};

void lookUpObjects(World& w, WORD window, const rsc::Form& f, Records& found) {
  const std::vector<std::uint32_t> words = objectWords(f);
  for (const gate::ServiceSignature& s : gate::kServiceTable) {
    const std::string_view name = s.name;
    if (s.argCount != 2 || s.args[0] != gate::ArgKind::Word || s.args[1] != gate::ArgKind::Word ||
        !startsWith(s.argName(0), "window") || !startsWith(name, "FRMGET")) {
      continue;
    }
    for (const std::uint32_t word : words) {
      w.mustCall(s, {window, word});
      const std::uint32_t answer = w.dxax();
      if (s.result != gate::ResultKind::FarPointer || answer == 0) {
        continue;
      }
      if (name == "FRMGETCONTROLPTR")
        found.controls.push_back(answer);
      if (name == "FRMGETLISTPTR")
        found.lists.push_back(answer);
      if (name == "FRMGETFIELDPTR")
        found.fields.push_back(answer);
    }
  }
}

// Every service whose first argument is a record of one of the kinds found, with small words
// and pointers to the scratch memory for the rest.
void useRecords(World& w, const Records& found) {
  for (const gate::ServiceSignature& s : gate::kServiceTable) {
    const std::vector<std::uint32_t>* records = nullptr;
    const std::string_view first = s.argName(0);
    if (s.argCount == 0 || s.args[0] != gate::ArgKind::FarPointer) {
      continue;
    }
    if (first == "control")
      records = &found.controls;
    if (first == "list")
      records = &found.lists;
    if (first == "field")
      records = &found.fields;
    if (records == nullptr) {
      continue;
    }
    for (const std::uint32_t record : *records) {
      for (const std::uint32_t word : {0U, 1U, 2U, 7U}) {
        std::vector<std::uint32_t> args{record};
        for (std::size_t i = 1; i < s.argCount; ++i) {
          const std::string_view name = s.argName(i);
          if (s.args[i] != gate::ArgKind::FarPointer) {
            args.push_back(word);
          } else if (name == "error") {
            args.push_back(fuzz::pointer(kError));
          } else if (name == "text" && i + 1 < s.argCount) {
            args.push_back(s.name == std::string_view("LSTGETCHOICETEXT") ? fuzz::pointer(kOut)
                                                                          : fuzz::pointer(kText));
          } else {
            args.push_back(fuzz::pointer(i == 1 ? kOut : kOut2));
          }
        }
        w.mustCall(s, args);
      }
    }
  }
}

void readResources(World& w, const rsc::ResourceFile& file) {
  std::vector<std::uint32_t> ids{0, 0xFFFF};
  for (const auto& t : file.stringTables)
    ids.push_back(t.id);
  for (const auto& c : file.canvasResources)
    ids.push_back(c.id);
  for (const std::uint32_t id : ids) {
    w.mustCall("RSCGETRESOURCE", {id, fuzz::pointer(kOut), fuzz::pointer(kError)});
    const std::uint32_t table = w.dxax();
    if (table == 0) {
      continue;
    }
    std::size_t count = 0;
    for (const auto& t : file.stringTables) {
      count = t.id == id ? t.strings.size() : count;
    }
    for (std::uint32_t i = 0; i <= count + 1; ++i) {
      w.mustCall("RSCGETRESOURCESTRING", {table, i, fuzz::pointer(kOut)});
    }
  }
}

// Taps on the middle of every object of the form and a few keys, through the default handling
// until the input has been used up.
void handleInput(World& w, const rsc::Form& f) {
  std::vector<device::Input> inputs;
  const auto tap = [&](const rsc::Rect& r) {
    const int x = std::clamp(f.rect.x + r.x + r.width / 2, 0, 639);
    const int y = std::clamp(f.rect.y + r.y + r.height / 2, 0, 479);
    inputs.push_back(device::Input::pen(device::Input::Kind::PenDown, x, y));
    inputs.push_back(device::Input::pen(device::Input::Kind::PenUp, x, y));
  };
  for (const auto& c : f.controls)
    tap(c.rect);
  for (const auto& l : f.lists)
    tap(l.rect);
  for (const auto& g : f.graphics)
    tap(g.rect);
  inputs.push_back(device::Input::press(device::Key::Down, 0));
  inputs.push_back(device::Input::press(device::Key::Character, 'a'));
  inputs.push_back(device::Input::press(device::Key::Enter, 0));
  w.device().set(inputs);
  for (std::size_t n = 0; n < 4 * inputs.size() + 16; ++n) {
    w.mustCall("EVTGETEVENT", {fuzz::pointer(kEvent), fuzz::pointer(kError)});
    const auto type = w.machine().memory().load<SWORD>(kEvent);
    if (type == appStopEvent) {
      break;
    }
    w.mustCall("FRMHANDLEEVENT", {fuzz::pointer(kEvent), fuzz::pointer(kError)});
  }
}

// The input with its block's checksum put right, when a wrong checksum is all that was found
// wrong with it.
std::optional<std::vector<std::uint8_t>> sealed(std::span<const std::uint8_t> input,
                                                const rsc::DecodeError& error) {
  if (error.kind != rsc::DecodeErrorKind::Damaged ||
      error.message.find("the checksum says") == std::string::npos) {
    return std::nullopt;
  }
  const auto located = rsc::locateBlock(input);
  const auto* where = std::get_if<rsc::BlockLocation>(&located);
  if (where == nullptr || where->offset + rsc::format::kChecksumAt != error.offset) {
    fuzz::fault("a checksum refused where the block has none: " + error.message);
  }
  std::vector<std::uint8_t> bytes(input.begin(), input.end());
  const std::uint32_t crc =
      rsc::blockChecksum(std::span(bytes).subspan(where->offset, where->size));
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[error.offset + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rsc::DecodeResult decoded = rsc::decode({data, size});
  if (!decoded) {
    if (decoded.error().message.empty() || decoded.error().offset > size) {
      fuzz::fault("a refusal without a message or a place in the file");
    }
    const auto again = sealed({data, size}, decoded.error());
    if (!again) {
      return 0;
    }
    decoded = rsc::decode(*again);
    if (!decoded) {
      if (decoded.error().message.find("the checksum says") != std::string::npos) {
        fuzz::fault("a block put right is still refused for its checksum");
      }
      return 0;
    }
  }
  const rsc::ResourceFile& file = decoded.file();
  // What a newer minor version added is skipped or kept as a number, which this version's
  // writer cannot store; a file of this version or older stores again as it was.
  if (decoded.block().minor <= rsc::format::kMinor && decoded.block().skipped == 0) {
    checkRoundTrip(file);
  }

  static World world;
  world.reboot();
  world.open(file);
  world.machine().memory().writeText(kText, std::string_view("Tuesday\0", 8));

  std::vector<WORD> windows;
  for (const auto& f : file.forms) {
    world.mustCall("FRMINITFORM", {f.id, fuzz::pointer(kError)});
    const WORD window = world.ax();
    if (window == 0) {
      continue;  // refused with an error word: nothing else to look at
    }
    windows.push_back(window);
    world.mustCall("FRMDRAWFORM", {window, 1, 1});
    world.mustCall("FRMSETACTIVEFORM", {window});
    Records found;
    lookUpObjects(world, window, f, found);
    useRecords(world, found);
    handleInput(world, f);
  }
  readResources(world, file);
  for (const WORD window : windows) {
    world.mustCall("FRMERASEFORM", {window});
    world.machine().memory().store<WORD>(kOut, window);
    world.mustCall("FRMDISPOSEFORM", {fuzz::pointer(kOut), fuzz::pointer(kError)});
  }
  return 0;
}
