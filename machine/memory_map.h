// Where things live in the machine's memory. All values are segments (paragraphs).
//
//   0000:0000  interrupt vector table, 256 vectors of 4 bytes
//   0040:0000  BIOS data area (unused)
//   0070:0000  DOS: the entry points of its interrupt handlers
//   0100:0000  resident programs: the pen environment's block, up to 2FFF:FFFF
//   3000:0000  the program's PSP: command tail, argv strings and the argv vector
//   3010:0000  the program's code segment (the return points of its far calls)
//   3020:0000  the gate's segment: its state and its fixed texts
//   3030:0000  DGROUP: the program's initialised data, then its zeroed data
//   4030:0000  the program's stack, 32 KiB; SP starts at 8000h
//   4830:0000  free memory: the far heap, given out by DOS, up to 9FFF:FFFF
//   A000:0000  the display memory, 640x480 (or 480x640, see display.h) at one bit a pixel
//   B000:0000  unused, up to the end of the first megabyte
//   FFFF:0010  the 64 KiB above the first megabyte, reached with A20 enabled
#pragma once

#include <cstdint>

namespace machine::memory_map {

inline constexpr std::uint16_t kVectorTable = 0x0000;
inline constexpr std::uint16_t kDos = 0x0070;
inline constexpr std::uint16_t kResidentStart = 0x0100;
inline constexpr std::uint16_t kResidentEnd = 0x3000;  // first segment after the block
inline constexpr std::uint16_t kProgramPsp = 0x3000;
inline constexpr std::uint16_t kProgramCode = 0x3010;
inline constexpr std::uint16_t kGateSegment = 0x3020;
inline constexpr std::uint16_t kDataSegment = 0x3030;
inline constexpr std::uint16_t kStackSegment = 0x4030;
inline constexpr std::uint16_t kStackTop = 0x8000;
inline constexpr std::uint16_t kStackLimit = 0x0100;  // below this SP has overflowed
inline constexpr std::uint16_t kHeapStart = 0x4830;
inline constexpr std::uint16_t kHeapEnd = 0xA000;  // first segment after the heap
inline constexpr std::uint16_t kDisplay = 0xA000;

// The panel as it stands (landscape); display.h gives the layout the picture has now.
inline constexpr int kDisplayWidth = 640;
inline constexpr int kDisplayHeight = 480;
inline constexpr int kDisplayStride = kDisplayWidth / 8;

}  // namespace machine::memory_map
