#include "simulator/preparation.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "device/failure.h"
#include "device/regular_file.h"
#include "simulator/option_table.h"

namespace simulator {

namespace {

namespace fs = std::filesystem;

// The files the options name, where one names another: the problem, or empty. A file written
// over another would lose it (the script being played, the record of the run).
std::string fileClash(const Options& o) {
  std::vector<std::pair<std::string_view, std::string>> files;  // option, file
  for (const OptionRow& row : optionTable()) {
    if (row.file == FileUse::None) {
      continue;
    }
    for (const std::string& value : o.values.all(row.name)) {
      if (value != "-") {  // standard error, for the trace
        files.emplace_back(row.name, value);
      }
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (device::sameFile(files[i].second, files[j].second)) {
        return std::string(files[j].first) + " " + files[j].second + ": the same file as " +
               std::string(files[i].first) + " " + files[i].second + "; give each its own file";
      }
    }
  }
  return {};
}

void refuse(const std::string& problem) {
  if (!problem.empty()) {
    throw device::Failure(problem, device::kUsageError);
  }
}

}  // namespace

std::string prepareScript(Preparation& p, const std::string& path) {
  try {
    p.script = device::loadScript(path);
  } catch (const device::ScriptError& e) {
    // A file that cannot be read is one line; problems of the lines follow a heading.
    const bool unreadable = e.problems().size() == 1 && e.problems()[0].line == 0;
    return std::string(unreadable ? "" : "bad script:\n") + e.what();
  } catch (const std::exception& e) {
    return path + ": " + e.what();
  }
  return {};
}

// The record's file is checked here, but emptied only once a device is open to record from: a
// run refused before that leaves a file that was there as it was.
std::string prepareRecord(Preparation&, const std::string& path) {
  std::error_code ignored;
  const bool existed = fs::exists(path, ignored);
  std::ofstream probe(path, std::ios::app);
  const int error = errno;
  const bool writable = static_cast<bool>(probe);
  probe.close();
  if (!existed) {
    fs::remove(path, ignored);
  }
  return writable ? std::string() : "--record: cannot write " + path + ": " + std::strerror(error);
}

// The picture of the end gets its file now, so that a name that cannot be written is refused
// before the run; it is put in place when the program has ended.
std::string prepareSnap(Preparation& p, const std::string& path) {
  try {
    p.snap = std::make_unique<device::ReplacingFile>(path);
  } catch (const device::FileError& e) {
    return std::string("--snap ") + e.what();
  }
  return {};
}

std::string prepareTrace(Preparation& p, const std::string& path) {
  try {
    p.trace = std::make_unique<TraceFile>(path);
  } catch (const TraceFileError& e) {
    return e.what();
  }
  return {};
}

std::string prepareFault(Preparation& p, const std::string& spec) {
  const auto problem = p.faults.add(spec);
  return problem ? "--fail " + spec + ": " + *problem : std::string();
}

std::string prepareDrive(Preparation& p, const std::string& spec) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
  const std::string directory = spec.substr(2);
  std::error_code ec;
  const auto status = fs::status(directory, ec);
  if (!fs::is_directory(status)) {
    const std::string why = fs::exists(status) ? "not a directory"
                            : ec && ec != std::errc::no_such_file_or_directory
                                ? ec.message()
                                : "no such directory";
    return "--drive " + std::string(1, letter) + "=" + directory + ": " + why;
  }
  p.drives.emplace_back(letter, fs::absolute(directory, ec).lexically_normal().string());
  return {};
}

Preparation prepare(const Options& o) {
  refuse(fileClash(o));
  Preparation p;
  for (const FileUse pass : {FileUse::Read, FileUse::None, FileUse::Written}) {
    for (const OptionRow& row : optionTable()) {
      if (row.prepare == nullptr || row.file != pass) {
        continue;
      }
      for (const std::string& value : o.values.all(row.name)) {
        refuse(row.prepare(p, value));
      }
    }
  }
  const bool haveC = std::any_of(p.drives.begin(), p.drives.end(),
                                 [](const auto& drive) { return drive.first == 'C'; });
  if (!haveC) {
    std::error_code ec;
    p.drives.emplace_back('C', fs::current_path(ec).string());
  }
  return p;
}

}  // namespace simulator
