/*
 * Opens the SDL2 shared library at run time and fills a table of function pointers from it. The
 * first call of sdl() does the loading, and later calls return the same table. A missing library
 * or function throws before the table is handed out, so callers do not see one that is partly
 * filled.
 */
#include "device/window/sdl_library.h"

#include <dlfcn.h>

#include <string>

#include "device/device.h"

namespace device::window {

namespace {

// F is deduced from the table's field, so the symbol takes the type SDL's header declares for that
// field. The compiler cannot check the name against it: the two must be kept matching by hand.
template <class F>
void find(void* library, F& function, const char* name) {
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr) {
    throw DeviceUnavailable(std::string("the SDL library has no ") + name);
  }
  function = reinterpret_cast<F>(symbol);
}

Sdl load() {
  void* library = nullptr;
  for (const char* name : {"libSDL2-2.0.so.0", "libSDL2.so"}) {
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call.
    library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) {
      break;
    }
  }
  if (library == nullptr) {
    // Describes the latest failure, that of the second name.
    const char* why = ::dlerror();
    throw DeviceUnavailable(std::string("SDL cannot start: ") +
                            (why != nullptr ? why : "libSDL2-2.0.so.0 not found"));
  }
  // The library stays loaded to the end of the process: SDL does not expect to be unloaded.
  Sdl s;
  find(library, s.GetError, "SDL_GetError");
  find(library, s.SetHint, "SDL_SetHint");
  find(library, s.Init, "SDL_Init");
  find(library, s.Quit, "SDL_Quit");
  find(library, s.GetDisplayUsableBounds, "SDL_GetDisplayUsableBounds");
  find(library, s.GetWindowDisplayIndex, "SDL_GetWindowDisplayIndex");
  find(library, s.CreateWindow, "SDL_CreateWindow");
  find(library, s.DestroyWindow, "SDL_DestroyWindow");
  find(library, s.HideWindow, "SDL_HideWindow");
  find(library, s.SetWindowSize, "SDL_SetWindowSize");
  find(library, s.GetWindowSurface, "SDL_GetWindowSurface");
  find(library, s.UpdateWindowSurface, "SDL_UpdateWindowSurface");
  find(library, s.UpdateWindowSurfaceRects, "SDL_UpdateWindowSurfaceRects");
  find(library, s.CreateRGBSurfaceWithFormat, "SDL_CreateRGBSurfaceWithFormat");
  find(library, s.FreeSurface, "SDL_FreeSurface");
  find(library, s.UpperBlit, "SDL_UpperBlit");
  find(library, s.WaitEvent, "SDL_WaitEvent");
  find(library, s.WaitEventTimeout, "SDL_WaitEventTimeout");
  find(library, s.SetWindowTitle, "SDL_SetWindowTitle");
  find(library, s.WarpMouseInWindow, "SDL_WarpMouseInWindow");
  return s;
}

}  // namespace

const Sdl& sdl() {
  static const Sdl loaded = load();  // a failed load throws, and is tried again next time
  return loaded;
}

}  // namespace device::window
