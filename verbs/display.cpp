/* The display as a whole, and a notice with one or two buttons. */
#include "gate/services.h"
#include "machine/crt.h"
#include "verbs/verbs.h"

// Erases the display by making the display window the drawing window for one call and then
// restoring the caller's; the other verbs pass orientation and notices on to the environment.
void EraseDisplay(void) {
  WORD drawWindow = WINGETDRAWWINDOW();
  WINSETDRAWWINDOW(WINGETDISPLAYWINDOW());
  WINERASEWINDOW();
  WINSETDRAWWINDOW(drawWindow);
}

void SetDisplayOrientation(WORD orientation) {
  WINSETDISPLAYORIENTATION(orientation);
  OVLSETOVERLAYORIENTATION(orientation);
}

BOOLEAN DisplayNotice(FarPtr<const char> message, FarPtr<const char> button1,
                      FarPtr<const char> button2) {
  apiError = 0;
  WORD button2Len = 0;
  // The length is measured only on a real pointer; without a second button the service gets null
  // and 0.
  if (!button2.isNull()) {
    button2Len = crt::strlen(button2);
  }
  WORD chosen =
      WINDISPLAYNOTICE(nullptr, message, crt::strlen(message), button1, crt::strlen(button1),
                       button2, button2Len, nullptr, apiError.far());
  return chosen == 1 ? TRUE : FALSE;
}
