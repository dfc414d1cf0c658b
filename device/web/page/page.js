// The page of a pen application in the web build: the display on a canvas, the pointer (mouse,
// touch, pen) as the pen and the keyboard as the pen computer's keys, and a toolbar. The
// program runs in the module the application's script defines (createPenApplication); the web
// device asks this page for input through page.wait() and shows the display through page.show()
// (device/web/page_bridge.js).
//
// The query of the page's address: ?script=URL plays a script (relative to the page, from its
// own site) instead of the page's input; ?look=classic draws black on white; ?strict=1 makes
// the program's first misuse a machine fault; ?trace=1 writes the trace to the console;
// ?bounds=1 shows the bounds of the form's objects from the start (F2 shows and hides them).
'use strict';

(function () {
  const application = document.body.dataset.application;
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('display');
  const context = canvas.getContext('2d');
  const statusLine = document.getElementById('status');
  const messageList = document.getElementById('messages');

  // The events the web device takes (device/web/web_events.h).
  const Event = {
    PenDown: 1, PenMove: 2, PenUp: 3, Key: 4, End: 5, Lift: 6, MovePointer: 7, Tap: 8, Bounds: 9,
  };
  const pack = (kind, a, b) => kind | ((a & 0xFFF) << 4) | ((b & 0xFFF) << 16);
  const Keys = {
    Enter: 1, Escape: 2, Tab: 3, Backspace: 4, ArrowLeft: 5, ArrowRight: 6, ArrowUp: 7,
    ArrowDown: 8, Home: 9, End: 10, Delete: 11,
  };
  const Directions = { ArrowLeft: 0, ArrowRight: 1, ArrowUp: 2, ArrowDown: 3 };

  // Ink and paper of the two looks, as the desktop window has them.
  const looks = {
    panel: { ink: [0x10, 0x14, 0x10], paper: [0xC5, 0xCD, 0xB6] },
    classic: { ink: [0x00, 0x00, 0x00], paper: [0xFF, 0xFF, 0xFF] },
  };
  let look = query.get('look') === 'classic' ? 'classic' : 'panel';

  // The picture as last shown: 1 bpp, as the display memory holds it.
  const picture = { width: 0, height: 0, stride: 0, bits: new Uint8Array(0) };
  // The bounds of the form's objects, while they are shown: the web device draws them on a layer
  // of the picture's size (ARGB, 0 where the picture shows through, kPagePaper for the page's
  // paper; device/web/page_bridge.h), which is drawn over the picture on the canvas only.
  let bounds = null;
  const kPagePaper = 1;
  let image = null;  // the canvas's pixels, one a display pixel
  let run = null;    // the run under way
  let runs = 0;
  let program = null;  // the application's WebAssembly and resources, fetched once

  // What a test or a person may read of the page (docs/web.md).
  const state = window.latchetPage = {
    application,
    firstFrame: null,  // performance.now() when the program first waited for input
    waits: 0,          // how many times the program of this run has waited for input
    waiting: false,    // the program waits for input, and none is queued
    trace: [],         // with ?trace=1, the trace's lines
    storing: false,    // drive C: is being written to the browser's storage
    boundsShown: false,  // the bounds of the form's objects are drawn over the display
    startedAt: null,   // performance.now() when main was called, and when the program ended
    endedAt: null,
    ended: false,
    exitStatus: null,
    messages: [],
    picture: () => ({ width: picture.width, height: picture.height, stride: picture.stride,
                      bits: Array.from(picture.bits) }),
  };

  function say(text) {
    statusLine.textContent = text;
  }

  function tell(line) {
    state.messages.push(line);
    const item = document.createElement('li');
    item.textContent = line;
    messageList.appendChild(item);
  }

  // --- the display ---

  // The largest whole scale (in the screen's own pixels) at which the picture fits the window.
  function fit() {
    if (picture.width === 0) {
      return;
    }
    const ratio = window.devicePixelRatio || 1;
    const bar = document.getElementById('toolbar').getBoundingClientRect().height;
    const below = statusLine.getBoundingClientRect().height + messageList.getBoundingClientRect().height;
    const roomWidth = (document.documentElement.clientWidth - 16) * ratio;
    const roomHeight = (window.innerHeight - bar - below - 24) * ratio;
    const scale = Math.max(1, Math.floor(Math.min(roomWidth / picture.width,
                                                  roomHeight / picture.height)));
    canvas.style.width = (picture.width * scale / ratio) + 'px';
    canvas.style.height = (picture.height * scale / ratio) + 'px';
    state.scale = scale;
  }

  // A colour as a pixel of the canvas's data seen 32 bits at a time (red in the lowest byte,
  // as the platforms browsers run on store them).
  const packedColour = ([red, green, blue]) => (0xFF000000 | (blue << 16) | (green << 8) | red) >>> 0;

  // The same colour from the ARGB of the bounds' layer.
  const fromArgb = (argb) => packedColour([(argb >>> 16) & 0xFF, (argb >>> 8) & 0xFF, argb & 0xFF]);

  function paint(first, end) {
    const ink = packedColour(looks[look].ink);
    const paper = packedColour(looks[look].paper);
    const pixels = new Uint32Array(image.data.buffer);
    const bits = picture.bits;
    for (let y = first; y < end; ++y) {
      const row = y * picture.stride;
      let at = y * picture.width;
      for (let x = 0; x < picture.width; ++x, ++at) {
        pixels[at] = (bits[row + (x >> 3)] & (0x80 >> (x & 7))) !== 0 ? ink : paper;
      }
    }
    // The bounds over it (a layer of another size is of a picture before it turned).
    if (bounds !== null && bounds.width === picture.width && bounds.height === picture.height) {
      const layer = bounds.pixels;
      for (let at = first * picture.width; at < end * picture.width; ++at) {
        const over = layer[at];
        if (over !== 0) {
          pixels[at] = over === kPagePaper ? paper : fromArgb(over);
        }
      }
    }
    context.putImageData(image, 0, 0, 0, first, picture.width, end - first);
  }

  // The web device shows rows [first, end) of the picture; another size turns the canvas.
  function show(bits, width, height, stride, first, end) {
    if (width !== picture.width || height !== picture.height) {
      picture.width = width;
      picture.height = height;
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      first = 0;
      end = height;
      fit();
    }
    picture.stride = stride;
    picture.bits = bits.slice();
    paint(first, end);
  }

  // The web device shows the bounds (a layer of the picture's size) or hides them (null).
  function showBounds(layer, width, height) {
    bounds = layer === null ? null : { width, height, pixels: layer.slice() };
    state.boundsShown = bounds !== null;
    document.getElementById('bounds').setAttribute('aria-pressed', String(state.boundsShown));
    if (image) {
      paint(0, picture.height);
    }
  }

  // F2 and the toolbar's Bounds: the device shows or hides them. While a script plays (and is
  // the program's input) the device takes F2 when it next lets the browser run.
  function toggleBounds() {
    if (run === null || run.over) {
      return;
    }
    if (run.script) {
      run.toggles += 1;
    } else {
      send(pack(Event.Bounds, 0, 0));
    }
  }

  function setLook(name) {
    look = name;
    document.getElementById('look').value = name;
    if (image) {
      paint(0, picture.height);
    }
  }

  // --- input ---

  function send(word) {
    if (run === null || run.over) {
      return;
    }
    if (run.wakeUp) {
      const wakeUp = run.wakeUp;
      run.wakeUp = null;
      state.waiting = false;
      wakeUp(word);
    } else {
      run.queue.push(word);
    }
  }

  // The pixel of the picture under the pointer, held on the picture's edge when outside it.
  function pixelOf(e) {
    const rect = canvas.getBoundingClientRect();
    const along = (at, start, size, side) =>
      Math.min(side - 1, Math.max(0, Math.floor((at - start) * side / size)));
    return [along(e.clientX, rect.left, rect.width, picture.width),
            along(e.clientY, rect.top, rect.height, picture.height)];
  }

  canvas.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || picture.width === 0) {
      return;
    }
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    e.preventDefault();
    send(pack(Event.PenDown, ...pixelOf(e)));
  });
  canvas.addEventListener('pointermove', (e) => {
    if (picture.width !== 0) {
      send(pack(Event.PenMove, ...pixelOf(e)));
    }
  });
  canvas.addEventListener('pointerup', (e) => {
    if (e.button === 0 && picture.width !== 0) {
      send(pack(Event.PenUp, ...pixelOf(e)));
    }
  });
  canvas.addEventListener('pointercancel', () => send(pack(Event.Lift, 0, 0)));
  window.addEventListener('blur', () => send(pack(Event.Lift, 0, 0)));

  document.addEventListener('keydown', (e) => {
    // F2 is the page's own, wherever the focus is (a toolbar's button, after a click on it).
    if (e.key === 'F2' && !e.ctrlKey && !e.shiftKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      toggleBounds();
      return;
    }
    if (e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement ||
        e.target instanceof HTMLButtonElement || e.metaKey || e.altKey) {
      return;
    }
    let word = null;
    if (e.ctrlKey) {
      if (e.key in Directions) {
        word = pack(Event.MovePointer, Directions[e.key], e.shiftKey ? 1 : 0);
      } else if (e.key === ' ') {
        word = pack(Event.Tap, 0, 0);
      }
    } else if (e.key in Keys) {
      word = pack(Event.Key, Keys[e.key], 0);
    } else if (e.key.length === 1) {
      const code = e.key.charCodeAt(0);
      if ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF)) {
        word = pack(Event.Key, 0, code);
      }
    }
    if (word !== null) {
      e.preventDefault();
      send(word);
    }
  });

  // --- drive C: in the browser's storage ---

  // Drive C: is kept in the browser's IndexedDB for this site, so that the program's files
  // stay from one visit to the next. It is written back a moment after the program waits for
  // input (a person's inputs come in bursts), and when the program ends.
  function storeSoon(r) {
    if (r.storeTimer === undefined) {
      state.storing = true;
      r.storeTimer = setTimeout(() => { r.storeTimer = undefined; storeDrive(r); }, 200);
    }
  }

  function storeDrive(r) {
    if (r.storing) {
      r.storeAgain = true;
      return r.stored;
    }
    r.storing = true;
    state.storing = true;
    r.stored = new Promise((resolve) => {
      r.module.FS.syncfs(false, (error) => {
        r.storing = false;
        if (error) {
          tell('drive C: could not be kept in the browser\'s storage: ' + error);
        }
        if (r.storeAgain) {
          r.storeAgain = false;
          storeDrive(r).then(resolve);
        } else {
          if (run === r && r.storeTimer === undefined) state.storing = false;
          resolve();
        }
      });
    });
    return r.stored;
  }

  // Drive C: as the browser keeps it, with the directories the application's page names
  // (add_pen_application's WEB_DIRECTORIES) made where they are missing.
  function loadDrive(module) {
    const FS = module.FS;
    FS.mkdir('/c');
    FS.mount(FS.filesystems.IDBFS, {}, '/c');
    return new Promise((resolve) => FS.syncfs(true, (error) => {
      if (error) {
        tell('drive C: could not be read from the browser\'s storage: ' + error);
      }
      for (const directory of (document.body.dataset.directories || '').split(' ')) {
        let path = '/c';
        for (const name of directory.split('/').filter((part) => part !== '')) {
          path += '/' + name;
          if (!FS.analyzePath(path).exists) {
            FS.mkdir(path);
          }
        }
      }
      resolve();
    }));
  }

  // --- runs ---

  // The directories of the pictures a script's snap lines write, so that they can be written.
  function makeSnapDirectories(FS, text) {
    for (const line of text.split('\n')) {
      const match = /^\s*snap\s+(\S+)/.exec(line);
      if (match && match[1].includes('/')) {
        let path = '';
        for (const part of match[1].split('/').slice(0, -1)) {
          path += (path || match[1].startsWith('/') ? '/' : '') + part;
          if (part !== '' && !FS.analyzePath(path).exists) {
            FS.mkdir(path);
          }
        }
      }
    }
  }

  // The application's resources and its WebAssembly, fetched and compiled once for every run.
  function fetchProgram() {
    if (program === null) {
      const bytes = (name) => fetch(name).then((response) => {
        if (!response.ok) {
          throw new Error(name + ': ' + response.status + ' ' + response.statusText);
        }
        return response.arrayBuffer();
      });
      program = Promise.all([bytes(application + '.wasm'), bytes(application + '.rsc')])
        .then(async ([wasm, block]) => ({
          wasm, block, compiled: await WebAssembly.compile(wasm),
        }));
    }
    return program;
  }

  // The program's own file as the native build makes it: the program (here its WebAssembly),
  // the resource block appended, and the trailer that names the block: its offset and its size
  // (32 bits each, least significant byte first), then "LRSCTAIL".
  function programFile(wasm, block) {
    const file = new Uint8Array(wasm.byteLength + block.byteLength + 16);
    file.set(new Uint8Array(wasm), 0);
    file.set(new Uint8Array(block), wasm.byteLength);
    const trailer = new DataView(file.buffer, wasm.byteLength + block.byteLength);
    trailer.setUint32(0, wasm.byteLength, true);
    trailer.setUint32(4, block.byteLength, true);
    file.set(new TextEncoder().encode('LRSCTAIL'), file.byteLength - 8);
    return file;
  }

  function finish(r, status) {
    if (r.over) {
      return;
    }
    r.over = true;
    clearTimeout(r.storeTimer);
    r.storeTimer = undefined;
    (r.module ? storeDrive(r) : Promise.resolve()).then(() => r.exited(status));
    if (r !== run) {
      return;
    }
    state.ended = true;
    state.endedAt = performance.now();
    state.waiting = false;
    state.exitStatus = status;
    say('The program ended with exit status ' + status + '.');
  }

  // Runs the program afresh; with a script (its name and text) the script is its input.
  async function start(script) {
    const previous = run;
    if (previous !== null && !previous.over && previous.script) {
      // A script playing is left where it is: it is not let run again.
      previous.over = true;
      await storeDrive(previous);
    } else if (previous !== null && !previous.over) {
      send(pack(Event.End, 0, 0));  // the program is told its input ended, and ends
      await Promise.race([previous.done, new Promise((resolve) => setTimeout(resolve, 2000))]);
      previous.over = true;
    }
    const r = { number: ++runs, queue: [], wakeUp: null, over: false, storing: false, toggles: 0 };
    r.done = new Promise((resolve) => { r.exited = resolve; });
    run = r;
    Object.assign(state, { firstFrame: null, waits: 0, waiting: false, ended: false,
                           exitStatus: null, messages: [], trace: [], startedAt: null,
                           endedAt: null });
    messageList.textContent = '';
    showBounds(null, 0, 0);
    say(script ? 'Playing ' + script.name + '.' : 'Starting.');

    const page = {
      show: (...args) => { if (run === r) show(...args); },
      bounds: (...args) => { if (run === r) showBounds(...args); },
      wait: (wakeUp) => {
        if (run === r) {
          state.waits += 1;
          if (state.firstFrame === null) {
            state.firstFrame = performance.now();
            if (!script) say('Running. The pointer is the pen.');
          }
        }
        storeSoon(r);
        if (r.queue.length > 0) {
          wakeUp(r.queue.shift());
        } else {
          r.wakeUp = wakeUp;
          if (run === r) state.waiting = true;
        }
      },
      // While a script plays the browser is let run about once a frame, so that the page
      // shows the script as it plays and stays alive.
      yield: (wakeUp) => {
        yielded.push(() => {
          if (!r.over) {
            const toggle = r.toggles > 0;
            r.toggles -= toggle ? 1 : 0;
            wakeUp(toggle ? pack(Event.Bounds, 0, 0) : 0);
          }
        });
        yieldChannel.port2.postMessage(null);
      },
    };
    // The simulator's own lines (standard error): shown below the display, without the
    // application's name that begins the first line of each.
    const errorLine = (line) => {
      console.error(line);
      if (run === r) {
        tell(line.startsWith(application + ': ') ? line.substring(application.length + 2) : line);
      }
    };
    // The trace's lines, through a device of the module's file system, to the console.
    let traced = [];
    const traceByte = (byte) => {
      if (byte !== 10) {
        traced.push(byte);
        return;
      }
      const line = new TextDecoder('latin1').decode(new Uint8Array(traced));
      traced = [];
      console.log(line);
      if (run === r) state.trace.push(line);
    };
    try {
      const { wasm, block, compiled } = await fetchProgram();
      const module = await createPenApplication({
        page,
        thisProgram: '/app/' + application,
        noInitialRun: true,
        instantiateWasm: (imports, receive) => {
          WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
          return {};
        },
        print: (line) => console.log(line),
        printErr: errorLine,
        onExit: (status) => finish(r, status),
        onAbort: (what) => {
          if (run === r) tell('the simulator stopped: ' + what);
          finish(r, 'none (stopped)');
        },
      });
      r.module = module;
      const FS = module.FS;
      FS.mkdir('/app');
      FS.writeFile('/app/' + application, programFile(wasm, block));
      await loadDrive(module);
      FS.mkdir('/run');
      FS.chdir('/run');
      // A person's session is recorded as it goes; a script played is its own record.
      const args = ['--page', '--drive', 'C=/c', '--watchdog', '0'];
      if (script) {
        r.script = script;
        FS.mkdir('/scripts');
        FS.writeFile('/scripts/' + script.name, script.text);
        makeSnapDirectories(FS, new TextDecoder("latin1").decode(script.text));
        args.push('--script', '/scripts/' + script.name);
      } else {
        args.push('--record', '/session.script');
      }
      if (query.get('strict') === '1') args.push('--strict');
      if (query.get('bounds') === '1') args.push('--bounds');
      if (query.get('trace') === '1') {
        FS.createDevice('/dev', 'trace', null, traceByte);
        args.push('--trace', '/dev/trace');
      }
      state.startedAt = performance.now();
      finish(r, await runMain(module, args));
    } catch (error) {
      if (error && error.name === 'ExitStatus') {
        finish(r, error.status);
        return;
      }
      tell('the page could not run the program: ' + error);
      finish(r, 'none');
    }
  }

  // Runs main with the arguments, as callMain does, but as an asynchronous call: its result
  // is main's exit status once main has returned, however often it waited for input.
  function runMain(module, args) {
    const all = [module.thisProgram, ...args];
    const argv = module._malloc((all.length + 1) * 4);
    all.forEach((arg, i) => {
      const size = module.lengthBytesUTF8(arg) + 1;
      const at = module._malloc(size);
      module.stringToUTF8(arg, at, size);
      module.HEAP32[(argv >> 2) + i] = at;
    });
    module.HEAP32[(argv >> 2) + all.length] = 0;
    return module.ccall('main', 'number', ['number', 'number'], [all.length, argv],
                        { async: true });
  }

  // Letting the browser run between a script's inputs, without the delay of a timer.
  const yieldChannel = new MessageChannel();
  const yielded = [];
  yieldChannel.port1.onmessage = () => { const wakeUp = yielded.shift(); if (wakeUp) wakeUp(); };

  // --- the toolbar ---

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  let pictures = 0;
  // A picture of the display as the native simulator writes one: black ink on white, one
  // pixel a display pixel.
  function savePicture() {
    if (picture.width === 0) {
      return;
    }
    const flat = document.createElement('canvas');
    flat.width = picture.width;
    flat.height = picture.height;
    const pixels = flat.getContext('2d').createImageData(picture.width, picture.height);
    for (let y = 0; y < picture.height; ++y) {
      for (let x = 0; x < picture.width; ++x) {
        const on = (picture.bits[y * picture.stride + (x >> 3)] & (0x80 >> (x & 7))) !== 0;
        const at = (y * picture.width + x) * 4;
        pixels.data.fill(on ? 0 : 0xFF, at, at + 3);
        pixels.data[at + 3] = 0xFF;
      }
    }
    flat.getContext('2d').putImageData(pixels, 0, 0);
    flat.toBlob((blob) => download(blob, application + '-' + (++pictures) + '.png'), 'image/png');
  }

  function saveSession() {
    if (run === null || !run.module) {
      return;
    }
    const text = run.script ? run.script.text : run.module.FS.readFile('/session.script');
    download(new Blob([text], { type: 'text/plain' }), application + '-session.script');
  }

  document.getElementById('restart').addEventListener('click', () => start(null));
  document.getElementById('picture').addEventListener('click', savePicture);
  document.getElementById('record').addEventListener('click', saveSession);
  document.getElementById('bounds').addEventListener('click', toggleBounds);
  document.getElementById('look').addEventListener('change', (e) => setLook(e.target.value));
  document.getElementById('play').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (file) {
      start({ name: file.name.replace(/[^A-Za-z0-9._-]/g, '_') || 'session.script',
              text: new Uint8Array(await file.arrayBuffer()) });
    }
  });
  window.addEventListener('resize', fit);

  // --- the start ---

  async function scriptOfQuery() {
    const asked = query.get('script');
    if (asked === null) {
      return null;
    }
    const url = new URL(asked, location.href);
    if (url.origin !== location.origin) {
      throw new Error('?script=' + asked + ': a script is played only from the page\'s own site');
    }
    const response = await fetch(url);
    if (!response.ok) {
      throw new Error('?script=' + asked + ': ' + response.status + ' ' + response.statusText);
    }
    const name = url.pathname.split('/').pop().replace(/[^A-Za-z0-9._-]/g, '_') || 'query.script';
    return { name, text: new Uint8Array(await response.arrayBuffer()) };
  }

  setLook(look);
  scriptOfQuery().then(start, (error) => {
    tell(error.message);
    say('The program was not started.');
  });
})();
