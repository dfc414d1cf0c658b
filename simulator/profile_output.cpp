/*
 * Formats a run's profile as a table or JSON and sends it to standard error or a file.
 * prepareProfile makes the ProfileOutput beforehand, so a file that cannot be made becomes a
 * refusal message; write later commits the whole text in one call.
 */
#include "simulator/profile_output.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <span>

#include "device/failure.h"
#include "simulator/preparation.h"

namespace simulator {

namespace {

// Works on a lower-cased copy, so "RUN.JSON" counts too; the size test keeps size() - 5 from
// wrapping on short names.
bool endsWithJson(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.size() >= 5 && name.compare(name.size() - 5, 5, ".json") == 0;
}

}  // namespace

// json_ reads the member name_, declared before it and so already filled; the parameter has been
// moved from.
ProfileOutput::ProfileOutput(std::string name) : name_(std::move(name)), json_(endsWithJson(name_)) {
  if (name_ != "-") {
    file_ = std::make_unique<device::ReplacingFile>(name_);
  }
}

void ProfileOutput::write(const scribant::Profile& profile) {
  const std::string text = json_ ? profile.json() : profile.table();
  if (!file_) {
    std::cerr << text << std::flush;
    return;
  }
  try {
    file_->commit(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  } catch (const device::FileError& e) {
    throw device::Failure(std::string("--profile ") + e.what());
  }
}

std::string prepareProfile(Preparation& p, const std::string& name) {
  try {
    p.profile = std::make_unique<ProfileOutput>(name);
  } catch (const device::FileError& e) {
    return std::string("--profile ") + e.what();
  }
  return {};
}

}  // namespace simulator
