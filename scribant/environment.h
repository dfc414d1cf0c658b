// The Scribant pen environment stand-in: resident at one of the vectors 60h to 67h, it answers
// every service of the calling protocol through a host trap at its entry point. It owns the
// event queue, the open resource files, the loaded forms and their windows, the drawing state
// and the display, and it reads input from whichever device is attached.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/device.h"
#include "gate/protocol.h"
#include "gate/records.h"
#include "machine/machine.h"
#include "scribant/event_queue.h"
#include "scribant/faults.h"
#include "scribant/misuse_guide.h"
#include "scribant/orientation.h"
#include "scribant/resident_heap.h"
#include "scribant/trace.h"
#include "scribant/windows.h"

namespace scribant {

namespace rsc {
struct ResourceFile;
struct CanvasResource;
}  // namespace rsc
class ServiceCall;
class Profile;

struct Options {
  // The vector to install at; by default the first free one from 60h to 67h.
  std::optional<std::uint8_t> vector;
  bool keyboardUiEnabled = true;  // the keyboard user interface at power-on
  std::size_t queueCapacity = EventQueue::kDefaultCapacity;
  // The paragraphs (16 bytes each) of resident memory the environment takes for its records.
  std::uint16_t residentParagraphs = 0x1800;
  // The paragraphs of the program heap, a second block of resident memory, from which
  // MSALLOCATE gives the program its blocks.
  std::uint16_t heapParagraphs = 0x1400;
  // Where the environment writes a line about a resource file it refuses as damaged (standard
  // error when empty). Resource files are found through the machine's drive map (Dos::drives).
  std::function<void(const std::string&)> diagnostics;
};

// Pen tracking of a control by the default form handling.
struct Tracking {
  WORD window = 0;
  WORD control = 0;  // index from 1
  bool shownPressed = false;
};

// Pen tracking of a list by the default form handling: the item the pen would choose if lifted
// now (shown chosen meanwhile; 0: none, the list's own choice is shown), or the scroll bar.
struct ListTracking {
  WORD window = 0;
  WORD list = 0;  // index from 1
  WORD item = 0;
  bool onScrollBar = false;
};

// A notice on the display that waits for an answer: its title, its message and its buttons'
// boxes on the picture.
struct ShownNotice {
  std::string title;
  std::string message;
  std::vector<Box> buttons;
};

// What the display memory at A000:0000 shows now, as an image of the picture's size.
device::DisplayImage displayImageOf(const machine::Machine& m);

// The name of the host trap at the environment's service entry.
inline constexpr const char* kServiceEntryName = "Scribant service entry";

class Environment {
 public:
  static constexpr std::size_t kMaxResourceFiles = 8;

  Environment(machine::Machine& m, Options options = {});
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // Where input comes from; none attached means that there is no input. A device attached is
  // told first that all of the picture changed: what it showed before is not known.
  void attach(device::Device* device) {
    device_ = device;
    shown_.forget();
  }
  device::Device* device() const { return device_; }

  machine::Machine& machine() { return machine_; }
  const machine::Machine& machine() const { return machine_; }
  std::uint8_t vector() const { return vector_; }
  machine::FarAddr entryPoint() const;
  Trace& trace() { return trace_; }
  // The profile the calls and events are counted in (profile.h); none by default, and then a
  // call does nothing for it. The caller keeps it.
  void setProfile(Profile* profile) {
    profile_ = profile;
    trace_.setProfiled(profile != nullptr);
  }
  Profile* profile() const { return profile_; }
  FaultPlan& faults() { return faults_; }
  EventQueue& queue() { return queue_; }
  ResidentHeap& heap() { return heap_; }
  // The program heap: MSALLOCATE's blocks, never given back while the environment is resident.
  ResidentHeap& programHeap() { return programHeap_; }
  // Its first segment and its size in paragraphs.
  std::uint16_t programHeapSegment() const { return heapBlock_; }
  const Options& options() const { return options_; }

  // The state a test or a tool may look at.
  bool initialised() const { return initialised_; }
  bool keyboardUiEnabled() const { return keyboardUi_; }
  WORD displayWindow() const { return kDisplayWindow; }
  WORD activeWindow() const { return activeWindow_; }
  WORD drawWindow() const { return drawWindow_; }
  DWORD font() const { return font_; }
  const PATTERNTYPE& pattern() const { return pattern_; }
  const LoadedForm* form(FORMID id) const;
  const Window* window(WORD handle) const;
  std::size_t openResourceFiles() const { return files_.size(); }
  std::uint32_t callsOf(WORD service) const;
  // The notice waiting for an answer, if one is shown now.
  const std::optional<ShownNotice>& notice() const { return notice_; }

  // The display memory at A000:0000 as an image.
  device::DisplayImage displayImage() const;

  // --- for the services (scribant/services/) ---
  static constexpr WORD kDisplayWindow = 1;

  void setInitialised(bool on) { initialised_ = on; }
  void setKeyboardUi(bool on) { keyboardUi_ = on; }
  void setActiveWindow(WORD w) { activeWindow_ = w; }
  void setDrawWindow(WORD w) { drawWindow_ = w; }
  void setFont(DWORD f) { font_ = f; }
  void setPattern(const PATTERNTYPE& p) { pattern_ = p; }
  std::optional<Tracking>& tracking() { return tracking_; }
  std::optional<ListTracking>& listTracking() { return listTracking_; }
  void setNotice(std::optional<ShownNotice> notice) { notice_ = std::move(notice); }
  const std::optional<ListTracking>& listTracking() const { return listTracking_; }

  Window* window(WORD handle);
  LoadedForm* form(FORMID id);
  LoadedForm* formOfWindow(WORD handle);
  template <class F>
  void forEachForm(F&& f) {
    for (auto& [id, form] : forms_) {
      f(form);
    }
  }
  template <class F>
  void forEachForm(F&& f) const {
    for (const auto& [id, form] : forms_) {
      f(form);
    }
  }
  template <class F>
  void forEachWindow(F&& f) const {
    for (const auto& [handle, window] : windows_) {
      f(window);
    }
  }
  // What the machine's misuse checks learn from the environment.
  MisuseGuide& misuseGuide() { return misuseGuide_; }
  // The form a control record belongs to, and the control's index, found by its address.
  LoadedForm* formOfControl(FarPtr<ctlStruct> control, WORD* index);

  // Resource files by ID (from 1).
  WORD openResourceFile(std::unique_ptr<rsc::ResourceFile> file, std::string path);
  bool closeResourceFile(WORD id);
  // The most recently opened file that holds the form, and the form's place in it.
  struct FoundForm {
    const rsc::ResourceFile* file;
    std::size_t index;
  };
  std::optional<FoundForm> findForm(FORMID id) const;
  // The open resource files, the most recently opened first.
  std::vector<const rsc::ResourceFile*> resourceFiles() const;
  // The canvas resource of the ID in the most recently opened file that holds one; null for none.
  const rsc::CanvasResource* findCanvasResource(WORD id) const;
  // The string table of that resource ID from the most recently opened file that holds one,
  // loaded into the environment's memory as an RSCSTRINGTYPE on first use and kept until its
  // file is closed; null and the error code in *error when there is none.
  FarPtr<RSCSTRINGTYPE> stringResource(WORD id, WORD* error);

  // A line about a resource file the environment refuses, for the person running it.
  void diagnose(const std::string& line) const;

  // Loading and disposing of forms; the error code, or 0.
  WORD loadForm(FORMID id, WORD* window);
  void disposeForm(WORD window);

  // The next input of the device, if any, once the device was told that the display may have
  // changed and, if it asked, which rows of the picture did (every wait for input goes through
  // here), with a pen position in the program's coordinates: the device's point on the picture,
  // held to the picture, turned back to the panel by the display orientation and from there by
  // the overlay orientation. The call, if given, notes in the trace where that moved the point.
  // The web page waits here without blocking the browser: whatever calls this outside the
  // Environment is named in device/web/waits.cmake, which says what the page may wait in.
  std::optional<device::Input> nextInput(ServiceCall* call = nullptr);
  // While the device is asked for input, a note for the trace of the call that waits for it, if
  // that call is traced (a script's pen line by symbol says where it found the object).
  void noteWhileWaiting(const std::function<std::string()>& make);

  // The orientations of the display and of the overlay (landscape at power-on). Setting the
  // display's lays out the display memory and the display window for it; the picture's bytes
  // are left as they are.
  Orientation displayOrientation() const { return displayOrientation_; }
  Orientation overlayOrientation() const { return overlayOrientation_; }
  void setDisplayOrientation(Orientation o);
  void setOverlayOrientation(Orientation o) { overlayOrientation_ = o; }

 private:
  // Carries out the service call whose number is in AX (the trap at the entry point).
  void dispatch(machine::Machine& m);
  // A call that is traced, may be failed by a fault, or checks its calling level.
  void dispatchWatched(machine::Machine& m, const gate::ServiceSignature& signature);
  void unknownService(machine::Machine& m, WORD number);
  void installResident();
  WORD newWindow(Box bounds, FORMID form, FarPtr<FORMTYPE> record,
                 std::vector<machine::FarAddr>& blocks);

  machine::Machine& machine_;
  Options options_;
  std::uint8_t vector_ = 0;
  std::uint16_t block_ = 0;      // the first segment of its resident block
  std::uint16_t heapBlock_ = 0;  // the first segment of the program heap
  machine::FarAddr header_;
  ResidentHeap heap_;
  ResidentHeap programHeap_;
  EventQueue queue_;
  Trace trace_;
  FaultPlan faults_;
  MisuseGuide misuseGuide_{*this};
  device::Device* device_ = nullptr;
  // The picture as the device was last told of it. Whatever wrote the display memory since (the
  // environment, or the program through a far pointer), the rows that differ from it changed.
  device::ChangeFinder shown_;
  ServiceCall* waiting_ = nullptr;  // the call that waits for the device's input, meanwhile
  Profile* profile_ = nullptr;
  bool initialised_ = false;
  bool keyboardUi_ = true;
  WORD activeWindow_ = kDisplayWindow;
  WORD drawWindow_ = kDisplayWindow;
  DWORD font_ = 0;
  Orientation displayOrientation_ = Orientation::Landscape;
  Orientation overlayOrientation_ = Orientation::Landscape;
  PATTERNTYPE pattern_{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  std::optional<Tracking> tracking_;
  std::optional<ListTracking> listTracking_;
  std::optional<ShownNotice> notice_;
  std::map<WORD, Window> windows_;
  std::map<FORMID, LoadedForm> forms_;
  WORD nextWindow_ = kDisplayWindow;  // the display window is made first
  struct OpenFile {
    std::unique_ptr<rsc::ResourceFile> file;
    std::string path;
    std::map<WORD, machine::FarAddr> strings;  // the string tables loaded, by resource ID
  };
  std::map<WORD, OpenFile> files_;
  WORD nextFile_ = 1;
  std::array<std::uint32_t, gate::kServiceCount> calls_{};  // by gate::kServiceTable's order
};

}  // namespace scribant
