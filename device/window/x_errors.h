// SDL's X11 driver wakes a wait for events by sending an event to the window over a second
// connection of its own. A wake-up sent just before the window is destroyed (the window was
// closed while the program waited for input) may reach the X server after the window has gone:
// the server answers BadWindow, and Xlib's default handler ends the process with status 1 as
// the connection closes. forgiveLateWakeUps() keeps that one error from ending the run.
#pragma once

namespace device::window {

// Installs, once, an Xlib error handler that lets BadWindow on a SendEvent pass and hands
// every other error to the handler that was there (Xlib's own). Called before SDL starts: SDL
// keeps the handler it finds and puts it back before it closes its connections, which is when
// the late error is read. Does nothing when Xlib cannot be loaded (SDL then uses no X server).
void forgiveLateWakeUps();

}  // namespace device::window
