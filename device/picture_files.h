// Pictures of the display that a person asks for with a key (F12): NAME-1.png, NAME-2.png, ...
// in the current directory, never replacing a file that is there already.
#pragma once

#include <string>

#include "device/display.h"

namespace device {

class PictureFiles {
 public:
  explicit PictureFiles(std::string stem) : stem_(std::move(stem)) {}

  // Writes the image as a PNG under the next free name and gives the file's absolute path.
  // Throws PngError when it cannot be written.
  std::string write(const DisplayImage& image);

 private:
  std::string stem_;
  int counter_ = 0;
};

}  // namespace device
