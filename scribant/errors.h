// The environment's own error codes. Codes 1 to 37 are the C library's error numbers, which the
// environment uses where they fit (a file that does not exist is 2); these lie above them.
#pragma once

#include <cstdint>
#include <string_view>

namespace scribant::errors {

inline constexpr std::uint16_t kNotResourceFile = 1001;  // the file holds no resources
inline constexpr std::uint16_t kResourceVersion = 1002;  // made for a newer environment
inline constexpr std::uint16_t kResourceDamaged = 1003;  // its contents do not hold together
inline constexpr std::uint16_t kTooManyFiles = 1004;     // every resource file slot is in use
inline constexpr std::uint16_t kBadFileId = 1005;        // no resource file is open with that ID
inline constexpr std::uint16_t kFormNotFound = 1006;     // no open resource file holds the form
inline constexpr std::uint16_t kNoMemory = 1007;         // the environment's memory is full
inline constexpr std::uint16_t kQueueFull = 1008;        // the event queue is full
inline constexpr std::uint16_t kBadWindow = 1009;        // no such window
inline constexpr std::uint16_t kNoInput = 1010;          // input ended before an answer came
inline constexpr std::uint16_t kCallingLevel = 1011;     // called with a calling level other than 3
inline constexpr std::uint16_t kNotProvided = 1012;      // reserved: no service gives it now
inline constexpr std::uint16_t kBadArgument = 1013;      // an argument makes no sense
inline constexpr std::uint16_t kFileError = 1014;        // the file system refused, for a reason
                                                         // without a C library number below 38
inline constexpr std::uint16_t kResourceNotFound = 1015;  // no open resource file holds it
inline constexpr std::uint16_t kNotRegularFile = 1016;    // a device, FIFO or socket, not a file
inline constexpr std::uint16_t kResourceTooLarge = 1017;  // it does not fit one 64 KiB segment
inline constexpr std::uint16_t kCanvasNotFound = 1020;    // no open resource file holds the
                                                          // canvas resource a form shows
// Fields. A number out of the 16 bits of a field's value is the C library's ERANGE (34).
inline constexpr std::uint16_t kNotANumber = 1025;   // the field's text is not a number
inline constexpr std::uint16_t kTextTooLong = 1026;  // longer than the field's maximum length
inline constexpr std::uint16_t kNotAField = 1027;    // no field record of a loaded form

// A short description of a code, for the trace.
std::string_view describe(std::uint16_t code);

}  // namespace scribant::errors
