// The web device's side of the page (page_bridge.h), linked into the program's JavaScript. The
// page gives the module an object `page` before it starts (page/page.js) with show(), wait()
// and yield(); these functions only hand the calls on.
mergeInto(LibraryManager.library, {
  latchet_page_show: function (bits, width, height, stride, first, end) {
    Module['page'].show(HEAPU8.subarray(bits, bits + stride * height), width, height, stride,
                        first, end);
  },
  latchet_page_wait: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['page'].wait(wakeUp);
    });
  },
  latchet_page_yield: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['page'].yield(wakeUp);
    });
  },
});
