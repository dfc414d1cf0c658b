// The environment's dispatcher fed arbitrary calls: any service of the table, with argument
// words and far pointers chosen by the input (null, into memory the input fills, across the end
// of a segment, at the top of memory, into the vector table, into the environment's own
// records, into the display, or any 32 bits), on a machine where the forms of every kind of
// object are loaded and one is shown. Services added to gate/services.def are called as soon as
// they are in the table.
//
// Input: 64 bytes that fill the scratch memory (repeated), a count and that many pen and key
// inputs for the device, then calls, each a service selector and the choices of its arguments.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "scribant/rsc/decode.h"
#include "world.h"

namespace {

using fuzz::Bytes;
using fuzz::World;

constexpr std::size_t kMaxCalls = 48;
constexpr std::size_t kMaxInputs = 24;

struct Setup {
  scribant::rsc::ResourceFile file;
  std::vector<std::uint16_t> words;  // worth trying: limits, IDs of the file, window handles
};

const Setup& setup() {
  static const Setup s = [] {
    Setup out;
    std::ifstream in(FUZZ_FORMS_RSC, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    scribant::rsc::DecodeResult decoded = scribant::rsc::decode(bytes);
    if (!decoded) {
      fuzz::fault(std::string("cannot decode " FUZZ_FORMS_RSC ": ") + decoded.error().message);
    }
    out.file = std::move(decoded).file();
    out.words = {0,    1,     2,      3,      4,      5,      6,   7,   8,   0x7F, 0x80,
                 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF, 479, 480, 639, 640};
    for (const auto& f : out.file.forms) {
      out.words.push_back(f.id);
      for (const auto& c : f.controls)
        out.words.push_back(c.id);
      for (const auto& l : f.lists)
        out.words.push_back(l.id);
      for (const auto& g : f.graphics)
        out.words.push_back(g.id);
      for (const auto& c : f.canvases)
        out.words.push_back(c.id);
    }
    for (const auto& t : out.file.stringTables)
      out.words.push_back(t.id);
    for (const auto& r : out.file.canvasResources)
      out.words.push_back(r.id);
    return out;
  }();
  return s;
}

// Loads every form of the file and shows the first; the addresses of their records.
std::vector<machine::FarAddr> loadForms(World& w) {
  const machine::FarAddr error(World::kScratch, World::kScratchBytes - 2);
  WORD first = 0;
  for (const auto& f : setup().file.forms) {
    if (!w.call("FRMINITFORM", {f.id, fuzz::pointer(error)})) {
      fuzz::fault("loading the forms");
    }
    first = first == 0 ? w.ax() : first;
  }
  w.call("FRMDRAWFORM", {first, 1, 1});
  w.call("FRMSETACTIVEFORM", {first});
  std::vector<machine::FarAddr> records;
  w.env().forEachForm([&](scribant::LoadedForm& f) {
    records.push_back(f.record);
    records.insert(records.end(), f.blocks.begin(), f.blocks.end());
    if (const scribant::Window* win = w.env().window(f.window)) {
      records.push_back(win->record);
    }
  });
  return records;
}

std::uint32_t pointerArgument(Bytes& in, const std::vector<machine::FarAddr>& records,
                              World& world) {
  const std::uint8_t choice = in.byte();
  switch (choice % 8) {
    case 0:
      return 0;
    case 1:
      return fuzz::pointer({World::kScratch, static_cast<WORD>(in.word() % World::kScratchBytes)});
    case 2:  // a record that runs past the end of its segment
      return fuzz::pointer({World::kScratch, static_cast<WORD>(0xFFE0 | (in.byte() & 0x1F))});
    case 3:  // the top of memory
      return fuzz::pointer({0xFFFF, static_cast<WORD>(0xFF00 | in.byte())});
    case 4:  // the vector table
      return fuzz::pointer({0, in.byte()});
    case 5: {  // the environment's own records
      world.checkVectors(false);
      const machine::FarAddr r =
          records.empty() ? machine::FarAddr() : records[in.byte() % records.size()];
      return fuzz::pointer(r.byteOffset(in.byte() % 64));
    }
    case 6:
      return fuzz::pointer({0xA000, in.word()});
    default:
      return in.dword();
  }
}

std::uint32_t wordArgument(Bytes& in) {
  const std::uint8_t choice = in.byte();
  switch (choice % 4) {
    case 0:
      return choice >> 2;
    case 1: {
      const auto& words = setup().words;
      return words[in.byte() % words.size()];
    }
    default:
      return in.word();
  }
}

std::vector<device::Input> inputs(Bytes& in) {
  std::vector<device::Input> out;
  const std::size_t n = in.byte() % (kMaxInputs + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t kind = in.byte();
    // Positions on the picture of either orientation.
    const int x = in.word() % 480;
    const int y = in.word() % 480;
    switch (kind % 4) {
      case 0:
        out.push_back(device::Input::pen(device::Input::Kind::PenDown, x, y));
        break;
      case 1:
        out.push_back(device::Input::pen(device::Input::Kind::PenMove, x, y));
        break;
      case 2:
        out.push_back(device::Input::pen(device::Input::Kind::PenUp, x, y));
        break;
      default: {
        const auto key = static_cast<device::Key>((kind >> 2) % 9);
        out.push_back(device::Input::press(key, static_cast<std::uint8_t>(x)));
        break;
      }
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  world.reboot();
  world.open(setup().file);
  const std::vector<machine::FarAddr> records = loadForms(world);

  Bytes in({data, size});
  const auto fill = in.take(64);
  auto scratch = world.machine().memory().bytes(machine::linearOf(World::kScratch, 0), 0x10000);
  for (std::size_t i = 0; !fill.empty() && i < scratch.size(); ++i) {
    scratch[i] = fill[i % fill.size()];
  }
  world.device().set(inputs(in));

  constexpr std::size_t kServices = std::size(gate::kServiceTable);
  // The calls are made as the program makes them, so that the machine's misuse checks watch
  // them too (their findings are not faults here: the arguments are anything).
  world.machine().runAsProgram([&] {
    for (std::size_t n = 0; n < kMaxCalls && !in.empty(); ++n) {
      const std::uint8_t selector = in.byte();
      const gate::ServiceSignature& s = gate::kServiceTable[selector % kServices];
      // Now and then a calling level other than the gate's.
      const std::uint16_t cx = (selector & 0x80) != 0 && (in.byte() & 7) == 0 ? in.word() : 3;
      std::vector<std::uint32_t> args;
      for (std::size_t i = 0; i < s.argCount; ++i) {
        switch (s.args[i]) {
          case gate::ArgKind::FarPointer:
            args.push_back(pointerArgument(in, records, world));
            break;
          case gate::ArgKind::DWord:
          case gate::ArgKind::SDWord:
            args.push_back((in.byte() & 1) != 0 ? in.dword() : wordArgument(in));
            break;
          default:
            args.push_back(wordArgument(in));
            break;
        }
      }
      if (!world.call(s, args, cx)) {
        break;  // the machine reported memory an argument named
      }
    }
  });
  return 0;
}
