// What the format library reports when it cannot do what it was asked.
#pragma once

#include <stdexcept>
#include <string>

namespace scribant::rsc {

// A model that cannot be stored (a value that does not fit its field, a zero or repeated ID), or
// a program that cannot carry a resource block.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace scribant::rsc
