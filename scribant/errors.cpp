/*
 * Turns an error code into fixed wording through one switch; the views returned point at string
 * literals, so they stay valid for the whole run and the caller frees nothing.
 */
#include "scribant/errors.h"

namespace scribant::errors {

std::string_view describe(std::uint16_t code) {
  switch (code) {
    case 0:
      return "no error";
    case kNotResourceFile:
      return "not a resource file";
    case kResourceVersion:
      return "resource file of a newer version";
    case kResourceDamaged:
      return "damaged resource file";
    case kTooManyFiles:
      return "too many resource files open";
    case kBadFileId:
      return "no such resource file";
    case kFormNotFound:
      return "form not found";
    case kNoMemory:
      return "environment memory full";
    case kQueueFull:
      return "event queue full";
    case kBadWindow:
      return "no such window";
    case kNoInput:
      return "input ended";
    case kCallingLevel:
      return "wrong calling level";
    case kNotProvided:
      return "service not provided";
    case kBadArgument:
      return "bad argument";
    case kFileError:
      return "file cannot be read";
    case kCanvasNotFound:
      return "canvas resource not found";
    case kResourceNotFound:
      return "resource not found";
    case kNotRegularFile:
      return "not a regular file";
    case kResourceTooLarge:
      return "resource too large";
    case kNotANumber:
      return "not a number";
    case kTextTooLong:
      return "text longer than the field holds";
    case kNotAField:
      return "not a field";
    default:
      // Zero and the environment's own codes have their cases above, so 1 to 37 are left for the C
      // library: 2 gives "C library error number", while 38 or the gap at 1018 gives "unknown
      // code". A constant added to errors.h without a case here ends as unknown too.
      return code <= 37 ? "C library error number" : "unknown code";
  }
}

}  // namespace scribant::errors
