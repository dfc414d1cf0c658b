// The checks made before a run, and what they prepare for it: everything that can be refused is
// refused before the program runs, with one line that names the option and the reason. The
// checks are the option table's, made on each value given; those of the files written come
// last, so that a run refused leaves every file as it was.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/replace_file.h"
#include "device/script.h"
#include "scribant/faults.h"
#include "simulator/options.h"
#include "simulator/profile_output.h"
#include "simulator/trace_file.h"

namespace simulator {

struct Preparation {
  std::optional<device::Script> script;         // --script, checked whole
  std::unique_ptr<device::ReplacingFile> snap;  // --snap's file, put in place at the end
  std::unique_ptr<TraceFile> trace;             // --trace's file, open
  std::unique_ptr<ProfileOutput> profile;       // --profile's file, written at the end
  scribant::FaultPlan faults;                   // every --fail
  // The drive map: each --drive with its directory made absolute, then C: the current
  // directory unless a --drive maps it.
  std::vector<std::pair<char, std::string>> drives;
};

// Makes the checks of every option given. Throws device::Failure with kUsageError and one line
// (a script's problems: a heading and a line each) when one is refused.
Preparation prepare(const Options& options);

// The option table's checks, one an option.
std::string prepareScript(Preparation& preparation, const std::string& path);
std::string prepareRecord(Preparation& preparation, const std::string& path);
std::string prepareSnap(Preparation& preparation, const std::string& path);
std::string prepareTrace(Preparation& preparation, const std::string& path);
std::string prepareFault(Preparation& preparation, const std::string& spec);
std::string prepareDrive(Preparation& preparation, const std::string& spec);

}  // namespace simulator
