/*
 * Runs a resident environment inside the simulated machine. It takes two blocks of resident
 * memory, puts a handler header with a host trap in the first and points an interrupt vector at
 * the header. Calls arrive at dispatch through the trap with the service number in AX; dispatch
 * runs the handler from a table and makes the far return. Handlers work on the environment itself,
 * with its open files, forms and windows, and nextInput is where a call waits for the device.
 */
#include "scribant/environment.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "gate/protocol.h"
#include "scribant/errors.h"
#include "scribant/profile.h"
#include "scribant/rsc/model.h"
#include "scribant/service_call.h"
#include "scribant/services/services.h"
#include "scribant/trace_names.h"

namespace scribant {

namespace {

constexpr std::uint8_t kFirstVector = 0x60;
constexpr std::uint8_t kLastVector = 0x67;
// The first byte is the length, 11, of the text that follows.
constexpr std::uint8_t kSignature[12] = {11, 'T', 'a', 'v', 'o', 'l', 'a', 'n', ' ', 'A', 'P', 'I'};

// The environment's own block of resident memory.
std::uint16_t takeBlock(machine::Machine& m, std::uint16_t paragraphs) {
  const std::uint16_t segment = m.residentMemory().allocate(paragraphs);
  if (segment == 0) {
    throw std::runtime_error("not enough resident memory for the environment");
  }
  return segment;
}

// A vector named in the options only has to lie in the range. Without one, the first null vector
// is taken, and when none is null the environment cannot install.
std::uint8_t chooseVector(const machine::Machine& m, const Options& options) {
  if (options.vector) {
    if (*options.vector < kFirstVector || *options.vector > kLastVector) {
      throw std::invalid_argument("the environment installs at a vector from 60h to 67h");
    }
    return *options.vector;
  }
  for (unsigned v = kFirstVector; v <= kLastVector; ++v) {
    if (m.vector(static_cast<std::uint8_t>(v)).isNull()) {
      return static_cast<std::uint8_t>(v);
    }
  }
  throw std::runtime_error("every vector from 60h to 67h is in use");
}

}  // namespace

// The heaps are built from the two segments, so block_ and heapBlock_ have to be declared ahead of
// them: C++ initialises members in declaration order.
Environment::Environment(machine::Machine& m, Options options)
    : machine_(m),
      options_(std::move(options)),
      block_(takeBlock(m, options_.residentParagraphs)),
      heapBlock_(takeBlock(m, options_.heapParagraphs)),
      heap_(m, block_, static_cast<std::uint16_t>(block_ + options_.residentParagraphs)),
      programHeap_(m, heapBlock_, static_cast<std::uint16_t>(heapBlock_ + options_.heapParagraphs)),
      queue_(options_.queueCapacity),
      keyboardUi_(options_.keyboardUiEnabled) {
  installResident();
  // The program's writes into the environment's records are misuse; its program heap is its own.
  m.misuse().setObserver(&misuseGuide_);
  // A paragraph is 16 bytes: a block at segment 0x2000 of 0x100 paragraphs is watched from 0x20000
  // up to, but not including, 0x21000.
  const std::uint32_t first = machine::linearOf(block_, 0).value();
  m.misuse().watchRecords(
      machine::Linear(first),
      machine::Linear(first + std::uint32_t{options_.residentParagraphs} * 16U));
}

Environment::~Environment() {
  // Another observer may have been set since, so the checks are only detached while they still
  // point here.
  if (machine_.misuse().observer() == &misuseGuide_) {
    machine_.misuse().setObserver(nullptr);
    machine_.misuse().watchRecords(machine::Linear(), machine::Linear());
  }
  machine_.traps().remove(entryPoint());
  machine_.residentMemory().release(heapBlock_);
  machine_.residentMemory().release(block_);
}

// Needs heap_ ready, because the header and the display window's record both come from it. The
// vector is set only after the header is written and the trap is in place, so it does not point at
// an unfinished handler.
void Environment::installResident() {
  vector_ = chooseVector(machine_, options_);
  const auto header = heap_.allocate(16);
  if (!header) {
    throw std::runtime_error("no memory for the environment's handler");
  }
  header_ = *header;
  // The handler header: a short jump over itself, the service entry point at offset 2, the
  // signature at offset 4.
  auto bytes = machine_.memory().bytes(header_.linear(), 16);
  // EB 0E is a two-byte short jump counted from the byte after it: 2 + 14 = 16, just past the
  // header.
  bytes[0] = 0xEB;
  bytes[1] = 0x0E;
  std::copy(std::begin(kSignature), std::end(kSignature), bytes.begin() + 4);
  // The trap keeps this as a bare pointer, so the object has to stay at its address until the
  // destructor removes the trap.
  machine_.traps().install(
      entryPoint(), kServiceEntryName,
      [](void* self, machine::Machine& mm) { static_cast<Environment*>(self)->dispatch(mm); },
      this);
  machine_.setVector(vector_, header_);

  std::vector<machine::FarAddr> blocks;
  machine_.setDisplayLayout(layoutOf(displayOrientation_));
  const machine::DisplayLayout& picture = machine_.displayLayout();
  // Handles come from a counter, so the display window has to be made before the others to receive
  // kDisplayWindow. Its block is not remembered for release; it goes when the destructor gives
  // back the whole resident block.
  const WORD display = newWindow(Box{0, 0, picture.width, picture.height}, 0, nullptr, blocks);
  if (display != kDisplayWindow) {
    throw std::runtime_error("no memory for the display window's record");
  }
  // newWindow filled the record in as a form window without flags; these two lines turn it into
  // the display's.
  windows_.at(display).record->flags = kWindowVisible | kWindowEnabled;
  windows_.at(display).record->kind = kDisplayWindowKind;
}

machine::FarAddr Environment::entryPoint() const {
  return header_.byteOffset(2);
}

// Makes a window's record in resident memory and its host entry. The record's block is added to
// blocks, so the caller can release it later. Returns 0 when the heap is full, with no handle used
// and blocks unchanged.
WORD Environment::newWindow(Box bounds, FORMID form, FarPtr<FORMTYPE> record,
                            std::vector<machine::FarAddr>& blocks) {
  const auto block = heap_.allocate<WindowRecord>();
  if (!block) {
    return 0;
  }
  blocks.push_back(*block);
  const WORD handle = nextWindow_++;
  WindowRecord& r = **block;
  r.handle = handle;
  r.kind = kFormWindowKind;
  r.formId = form;
  r.flags = 0;
  // The second pair is the extent, not the opposite corner. The same bounds go into the host's
  // Window below, and a later change has to be made in both.
  r.bounds = RECTANGLETYPE{{static_cast<SWORD>(bounds.x), static_cast<SWORD>(bounds.y)},
                           {static_cast<SWORD>(bounds.width), static_cast<SWORD>(bounds.height)}};
  r.form = record;
  windows_[handle] = Window{handle, *block, bounds, form};
  return handle;
}

const LoadedForm* Environment::form(FORMID id) const {
  const auto it = forms_.find(id);
  return it == forms_.end() ? nullptr : &it->second;
}

LoadedForm* Environment::form(FORMID id) {
  const auto it = forms_.find(id);
  return it == forms_.end() ? nullptr : &it->second;
}

const Window* Environment::window(WORD handle) const {
  const auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : &it->second;
}

Window* Environment::window(WORD handle) {
  const auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : &it->second;
}

// Null for an unknown handle, for a window without a form (form id 0, as the display has) and for
// a form that is not loaded.
LoadedForm* Environment::formOfWindow(WORD handle) {
  const Window* w = window(handle);
  return w == nullptr || w->form == 0 ? nullptr : form(w->form);
}

// Searches the records of the loaded forms for the control at this address. index receives its
// position counted from 1, and is left untouched when nothing matches.
LoadedForm* Environment::formOfControl(FarPtr<ctlStruct> control, WORD* index) {
  for (auto& [id, f] : forms_) {
    const FORMTYPE& record = *f.record;
    // The test for 0 ends the loop when i wraps: with numControls at 0xFFFF, i <= numControls
    // alone would hold for every 16-bit value.
    for (WORD i = 1; i != 0 && i <= record.numControls; ++i) {
      const FarPtr<ctlStruct> candidate = (record.control + (i - 1))
                                              .as<BYTE>()
                                              .byteOffset(offsetof(FRMCONTROLTYPE, theControl))
                                              .as<ctlStruct>();
      // Compares linear addresses, since different far pointers can name one byte: 1000:0010 and
      // 1001:0000 are both 0x10010.
      if (candidate.linear() == control.linear()) {
        *index = i;
        return &f;
      }
    }
  }
  return nullptr;
}

// Counts known services by table index, including calls that were refused or made to fail; an
// unknown number gives 0.
std::uint32_t Environment::callsOf(WORD service) const {
  const gate::ServiceSignature* s = gate::findService(service);
  return s == nullptr ? 0 : calls_[gate::serviceIndex(*s)];
}

// Copies the display bytes, so the image keeps its content when the program draws again.
device::DisplayImage displayImageOf(const machine::Machine& m) {
  const machine::DisplayLayout& layout = m.displayLayout();
  const auto bits = machine::displayBytes(m.memory(), layout);
  return device::DisplayImage{layout.width, layout.height, layout.stride,
                              std::vector<std::uint8_t>(bits.begin(), bits.end())};
}

device::DisplayImage Environment::displayImage() const {
  return displayImageOf(machine_);
}

// Takes ownership of the file and returns its id, or 0 when kMaxResourceFiles are already open.
// Ids count upwards, which is what lets the searches below go from the newest file to the oldest.
WORD Environment::openResourceFile(std::unique_ptr<rsc::ResourceFile> file, std::string path) {
  if (files_.size() >= kMaxResourceFiles) {
    return 0;
  }
  const WORD id = nextFile_++;
  files_[id] = OpenFile{std::move(file), std::move(path), {}};
  return id;
}

// Ends the life of everything borrowed from the file, such as the pointers that findForm,
// resourceFiles and findCanvasResource give out.
bool Environment::closeResourceFile(WORD id) {
  const auto it = files_.find(id);
  if (it == files_.end()) {
    return false;
  }
  // The string blocks belong to heap_ and are listed only in this entry, so they have to be
  // released before it is erased.
  for (const auto& [resource, block] : it->second.strings) {
    heap_.release(block);
  }
  files_.erase(it);
  return true;
}

void Environment::diagnose(const std::string& line) const {
  if (options_.diagnostics) {
    options_.diagnostics(line);
  } else {
    std::cerr << line << "\n" << std::flush;
  }
}

// Searches the last opened file first, so its forms hide those with the same id in earlier files:
// with form 0x1000 in files 1 and 2, the one in file 2 is found.
std::optional<Environment::FoundForm> Environment::findForm(FORMID id) const {
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    const auto& forms = it->second.file->forms;
    for (std::size_t i = 0; i < forms.size(); ++i) {
      if (forms[i].id == id) {
        return FoundForm{it->second.file.get(), i};
      }
    }
  }
  return std::nullopt;
}

std::vector<const rsc::ResourceFile*> Environment::resourceFiles() const {
  std::vector<const rsc::ResourceFile*> open;
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    open.push_back(it->second.file.get());
  }
  return open;
}

// Same order as findForm: the newest file that has the id wins.
const rsc::CanvasResource* Environment::findCanvasResource(WORD id) const {
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    for (const rsc::CanvasResource& c : it->second.file->canvasResources) {
      if (c.id == id) {
        return &c;
      }
    }
  }
  return nullptr;
}

void Environment::setDisplayOrientation(Orientation o) {
  displayOrientation_ = o;
  // The layout has to be set before it is read back below, because the display window takes its
  // new size from it.
  machine_.setDisplayLayout(layoutOf(o));
  const machine::DisplayLayout& picture = machine_.displayLayout();
  shown_.forget();  // the picture turned: the device redraws it whole
  Window& display = windows_.at(kDisplayWindow);
  display.bounds = Box{0, 0, picture.width, picture.height};
  display.record->bounds = RECTANGLETYPE{
      {0, 0}, {static_cast<SWORD>(picture.width), static_cast<SWORD>(picture.height)}};
}

std::optional<device::Input> Environment::nextInput(ServiceCall* call) {
  if (device_ == nullptr) {
    return std::nullopt;
  }
  device::DisplayChanges changes([this] {
    const machine::DisplayLayout& layout = machine_.displayLayout();
    return shown_.find(machine::displayBytes(machine_.memory(), layout), layout.width,
                       layout.height, layout.stride);
  });
  // The device hears of display changes before it is asked for input, so what the program has
  // drawn can be shown while the call waits.
  device_->displayChanged(changes);
  std::optional<device::Input> input;
  {
    // The call waits while the device is asked, also when asking throws.
    struct Waiting {
      ServiceCall*& call;
      ~Waiting() { call = nullptr; }
    } waiting{waiting_};
    // From here until the block ends, noteWhileWaiting adds its notes to this call; call may be
    // null, and then they are dropped.
    waiting_ = call;
    if (profile_ != nullptr) [[unlikely]] {
      const Profile::Clock::time_point asked = Profile::Clock::now();
      input = device_->next();
      profile_->waited(Profile::Clock::now() - asked);
    } else {
      input = device_->next();
    }
  }
  // No input and key input carry no pen position to convert, so they go back as they came.
  if (!input || input->kind == device::Input::Kind::Key) {
    return input;
  }
  // The device reports where the pen is on the picture it shows, which is the panel turned by
  // the display orientation; the digitizer's panel coordinates reach the program turned by the
  // overlay orientation.
  const machine::DisplayLayout picture = layoutOf(displayOrientation_);
  const Point shown{input->x, input->y};
  // Brings the point inside the picture before it is turned: on a picture 640 wide, x 645 becomes
  // 639 and x -3 becomes 0.
  const Point on{std::clamp(shown.x, 0, picture.width - 1),
                 std::clamp(shown.y, 0, picture.height - 1)};
  // Two steps: back from the shown picture to panel coordinates, then on to the overlay's
  // orientation.
  const Point given = turned(overlayOrientation_, unturned(displayOrientation_, on));
  if (call != nullptr) {
    if (on != shown) {
      call->note([&] {
        return "the pen at " + std::to_string(shown.x) + "," + std::to_string(shown.y) +
               " lies off the " + std::to_string(picture.width) + "x" +
               std::to_string(picture.height) + " picture; taken at its edge, " +
               std::to_string(on.x) + "," + std::to_string(on.y);
      });
    }
    if (given != on) {
      call->note([&] {
        return "the pen at " + std::to_string(on.x) + "," + std::to_string(on.y) +
               " of the picture (display " + orientationName(displayOrientation_) +
               ") reaches the program at " + std::to_string(given.x) + "," +
               std::to_string(given.y) + " (overlay " + orientationName(overlayOrientation_) + ")";
      });
    }
  }
  input->x = static_cast<std::int16_t>(given.x);
  input->y = static_cast<std::int16_t>(given.y);
  return input;
}

void Environment::noteWhileWaiting(const std::function<std::string()>& make) {
  if (waiting_ != nullptr) {
    waiting_->note(make);
  }
}

// Without a signature the size of the arguments is unknown, so the far return is given 0 argument
// bytes. The program sees 0 in AX and DX.
void Environment::unknownService(machine::Machine& m, WORD number) {
  if (!trace_.recording()) {
    trace_.skip();
  } else {
    TraceEntry entry;
    entry.service = "service " + std::to_string(number);
    entry.number = number;
    entry.notes.push_back("unknown service number; nothing done");
    trace_.begin(std::move(entry));
    trace_.end();
  }
  if (profile_ != nullptr) {
    profile_->unknown(number);
  }
  m.regs().ax = 0;
  m.regs().dx = 0;
  m.returnFar(0);
}

void Environment::dispatch(machine::Machine& m) {
  // AX has to be read before it is cleared for the result further down.
  const std::size_t index = gate::serviceIndexOf(m.regs().ax);
  if (index == gate::kServiceCount) [[unlikely]] {
    unknownService(m, m.regs().ax);
    return;
  }
  const gate::ServiceSignature& signature = gate::kServiceTable[index];
  // Tells the misuse checks which service is running before its handler touches memory, so a
  // finding can name the call.
  misuseGuide_.calling(index);
  // One test for everything a call may need beyond the service itself.
  if (trace_.watched() || faults_.armed(index) || signature.scanning) [[unlikely]] {
    dispatchWatched(m, signature);
    return;
  }
  trace_.skip();
  ++calls_[index];
  // Clears the result registers first, so a handler that sets no result does not hand the service
  // number back in AX.
  m.regs().ax = 0;
  m.regs().dx = 0;
  ServiceCall call(m, signature, nullptr);
  services::kHandlers[index](*this, call);
  m.returnFar(signature.argBytes);
}

// The slower path for calls that are traced, profiled, scanning or armed to fail. It does the same
// work as dispatch, with a check for refusal and fault injection ahead of the handler.
void Environment::dispatchWatched(machine::Machine& m, const gate::ServiceSignature& signature) {
  const std::size_t index = gate::serviceIndex(signature);
  TraceEntry* entry = nullptr;
  if (trace_.recording()) {
    TraceEntry begun;
    begun.service = signature.name;
    begun.number = signature.number;
    entry = &trace_.begin(std::move(begun));
  } else {
    trace_.skip();
  }
  ServiceCall call(m, signature, entry, ServiceCall::Watched{});
  // Counted before any decision, so the first call is number 1. A refused call uses up a number
  // too: if call 1 is refused, fault injection sees the next one as call 2.
  const std::uint32_t nth = ++calls_[index];
  m.regs().ax = 0;
  m.regs().dx = 0;
  const Profile::Clock::time_point begun =
      profile_ != nullptr ? profile_->begin(index) : Profile::Clock::time_point{};
  bool refused = false;
  // A scanning service runs only when CX holds 3. The refusal comes first, so a refused call
  // neither meets fault injection nor reaches its handler.
  if (signature.scanning && m.regs().cx != 3) {
    refused = true;
    call.returnWord(errors::kCallingLevel);
    call.note([&] { return "refused: calling level " + std::to_string(m.regs().cx) + ", not 3"; });
  } else if (const auto code = faults_.armed(index) ? faults_.failure(index, nth) : std::nullopt) {
    call.writeError(*code);
    call.note("failed by fault injection");
  } else {
    services::kHandlers[index](*this, call);
  }
  if (profile_ != nullptr) {
    profile_->end(*this, call, begun, refused);
  }
  if (entry != nullptr) {
    // The entry is completed while it is still open; trace_.end closes it.
    nameIds(*this, call, *entry);
    trace_.end();
  }
  m.returnFar(signature.argBytes);
}

}  // namespace scribant
