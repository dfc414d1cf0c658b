// The numbers of the resource file format: magics, the version, the kinds of resources and of
// form items, and the sizes of the fixed parts (docs/resource-format.md describes every byte).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace scribant::rsc::format {

// The version this code writes and reads. A reader takes every file of its major version; from a
// file of a newer minor version it skips what it does not know.
inline constexpr std::uint16_t kMajor = 1;
inline constexpr std::uint16_t kMinor = 2;

inline constexpr std::array<std::uint8_t, 4> kMagic{'L', 'R', 'S', 'C'};
inline constexpr std::array<std::uint8_t, 8> kTrailerMagic{'L', 'R', 'S', 'C', 'T', 'A', 'I', 'L'};

// The header: 16 bytes up to 1.1; from 1.2 on, 20, the last four the block's checksum.
inline constexpr std::size_t kHeaderSize = 20;
inline constexpr std::size_t kHeaderSizeBefore12 = 16;
inline constexpr std::uint16_t kChecksumSince = 2;  // the first minor version with a checksum
inline constexpr std::size_t kChecksumAt = 16;      // of the header's checksum field
inline constexpr std::size_t kEntrySize = 12;       // kind, ID, offset, size
inline constexpr std::size_t kItemHeader = 6;       // a form item's kind and size
inline constexpr std::size_t kTrailerSize = 16;     // block offset, block size, magic

// Kinds of resources in the table.
inline constexpr std::uint16_t kKindForm = 1;
inline constexpr std::uint16_t kKindStringTable = 2;
inline constexpr std::uint16_t kKindCanvas = 3;   // since 1.1
inline constexpr std::uint16_t kKindPicture = 4;  // since 1.2: a picture canvases share

// Kinds of a form's items.
inline constexpr std::uint16_t kItemControl = 1;
inline constexpr std::uint16_t kItemField = 2;    // since 1.1
inline constexpr std::uint16_t kItemList = 3;     // since 1.1
inline constexpr std::uint16_t kItemGraphic = 4;  // since 1.1
inline constexpr std::uint16_t kItemCanvas = 5;   // since 1.1
// Since 1.2: a canvas that shows one of the file's pictures (kKindPicture).
inline constexpr std::uint16_t kItemPictureCanvas = 6;

// Flag bits.
inline constexpr std::uint16_t kFormModal = 0x0001;
inline constexpr std::uint16_t kControlEnabled = 0x0001;
inline constexpr std::uint16_t kControlVisible = 0x0002;
inline constexpr std::uint16_t kListVisible = 0x0001;
// A field's property bits, stored as the field record's kind word holds them.
inline constexpr std::uint16_t kFieldEditable = 0x0001;
inline constexpr std::uint16_t kFieldSingleLine = 0x0002;
inline constexpr std::uint16_t kFieldUnderlined = 0x0004;
inline constexpr std::uint16_t kFieldNumeric = 0x0008;
inline constexpr std::uint16_t kFieldRightAligned = 0x0010;
inline constexpr std::uint16_t kFieldDisabled = 0x0080;
inline constexpr std::uint16_t kFieldBits = kFieldEditable | kFieldSingleLine | kFieldUnderlined |
                                            kFieldNumeric | kFieldRightAligned | kFieldDisabled;

// A field's maximum length in bytes.
inline constexpr std::uint16_t kFieldMaxLength = 32767;

// The largest block the environment opens: a plain resource file, or the block appended to a
// program file (the program around it does not count). latchet-rc writes no larger one.
inline constexpr std::size_t kMaxBlockBytes = std::size_t{64} << 20;

// The highest control kind this version knows.
inline constexpr std::uint16_t kLastControlKind = 3;

}  // namespace scribant::rsc::format
