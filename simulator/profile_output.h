// Where the profile of a run goes (--profile FILE): an aligned table, or one JSON object when
// FILE ends in .json; "-" is standard error. The file is checked before the run and written
// whole at its end, so a run refused or cut short leaves the file that was there.
#pragma once

#include <memory>
#include <string>

#include "device/replace_file.h"
#include "scribant/profile.h"

namespace simulator {

struct Preparation;

class ProfileOutput {
 public:
  // Throws device::FileError when a file cannot be made there.
  explicit ProfileOutput(std::string name);

  // Writes the profile; throws device::Failure (the simulator's failure) when it cannot.
  void write(const scribant::Profile& profile);

 private:
  std::string name_;
  bool json_ = false;
  std::unique_ptr<device::ReplacingFile> file_;  // none for standard error
};

// The option table's check of --profile.
std::string prepareProfile(Preparation& preparation, const std::string& name);

}  // namespace simulator
