// The SDL functions the window uses, loaded from the SDL library when the first window opens:
// a run without a window neither loads SDL (and the many libraries it brings) nor needs it.
#pragma once

#include <SDL.h>

namespace device::window {

struct Sdl {
  decltype(&::SDL_GetError) GetError = nullptr;
  decltype(&::SDL_SetHint) SetHint = nullptr;
  decltype(&::SDL_Init) Init = nullptr;
  decltype(&::SDL_Quit) Quit = nullptr;
  decltype(&::SDL_GetDisplayUsableBounds) GetDisplayUsableBounds = nullptr;
  decltype(&::SDL_GetWindowDisplayIndex) GetWindowDisplayIndex = nullptr;
  decltype(&::SDL_CreateWindow) CreateWindow = nullptr;
  decltype(&::SDL_DestroyWindow) DestroyWindow = nullptr;
  decltype(&::SDL_HideWindow) HideWindow = nullptr;
  decltype(&::SDL_SetWindowSize) SetWindowSize = nullptr;
  decltype(&::SDL_GetWindowSurface) GetWindowSurface = nullptr;
  decltype(&::SDL_UpdateWindowSurface) UpdateWindowSurface = nullptr;
  decltype(&::SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects = nullptr;
  decltype(&::SDL_CreateRGBSurfaceWithFormat) CreateRGBSurfaceWithFormat = nullptr;
  decltype(&::SDL_FreeSurface) FreeSurface = nullptr;
  decltype(&::SDL_UpperBlit) UpperBlit = nullptr;
  decltype(&::SDL_WaitEvent) WaitEvent = nullptr;
  decltype(&::SDL_WaitEventTimeout) WaitEventTimeout = nullptr;
  decltype(&::SDL_SetWindowTitle) SetWindowTitle = nullptr;
  decltype(&::SDL_WarpMouseInWindow) WarpMouseInWindow = nullptr;
};

// The loaded functions. Throws DeviceUnavailable (device/device.h) when the library or one of
// its functions cannot be found.
const Sdl& sdl();

}  // namespace device::window
