// The web device's side of the page (page_bridge.h), linked into the program's JavaScript. The
// page gives the module an object `page` before it starts (page/page.js) with show(), wait(),
// yield() and bounds(); these functions only hand the calls on.
mergeInto(LibraryManager.library, {
  latchet_page_show: function (bits, width, height, stride, first, end) {
    Module['page'].show(HEAPU8.subarray(bits, bits + stride * height), width, height, stride,
                        first, end);
  },
  latchet_page_bounds: function (pixels, width, height) {
    Module['page'].bounds(pixels ? HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height)
                                 : null, width, height);
  },
  latchet_page_wait__deps: ['$latchetInnerExports'],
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
  // Asyncify wraps every export of the module to know which one was called first, from outside:
  // after a wait the program's stack is given back from that one, and the wait ends once it has
  // returned. An export called while the program runs (every call that may throw goes out to
  // JavaScript and comes back in through one) is never that one, so it goes straight in,
  // without the wrapper's bookkeeping, and the program's calls that may throw cost less.
  $latchetInnerExports__deps: ['$Asyncify'],
  $latchetInnerExports__postset: 'latchetInnerExports();',
  $latchetInnerExports: function () {
    var instrument = Asyncify.instrumentWasmExports;
    Asyncify.instrumentWasmExports = function (exports) {
      var wrapped = instrument(exports);
      var chosen = {};
      Object.keys(wrapped).forEach(function (name) {
        var outer = wrapped[name];
        var inner = exports[name];
        chosen[name] = typeof inner != 'function' ? outer : function () {
          return (Asyncify.exportCallStack.length ? inner : outer).apply(null, arguments);
        };
      });
      return chosen;
    };
  },
});
