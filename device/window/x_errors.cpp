#include "device/window/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace device::window {

namespace {

using Handler = int (*)(Display*, XErrorEvent*);
using SetHandler = Handler (*)(Handler);

Handler previous = nullptr;

extern "C" int onXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
    return 0;  // a wake-up for a window already destroyed: nobody waits for it any more
  }
  return previous != nullptr ? previous(display, error) : 0;
}

}  // namespace

void forgiveLateWakeUps() {
  static bool installed = false;
  if (installed) {
    return;
  }
  // The Xlib that SDL's X11 driver loads by the same name; it stays loaded, as SDL expects.
  void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (xlib == nullptr) {
    return;
  }
  void* symbol = ::dlsym(xlib, "XSetErrorHandler");
  if (symbol != nullptr) {
    previous = reinterpret_cast<SetHandler>(symbol)(onXError);
    installed = true;
  }
}

}  // namespace device::window
