// Resource files: opened by path (a plain resource file, or a program file that carries its
// resources appended), closed by the ID the open gave; string-table resources from the open
// files, and the strings of any string table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "scribant/errors.h"
#include "scribant/rsc/decode.h"
#include "scribant/rsc/model.h"
#include "scribant/services/services.h"
#include "scribant/string_table.h"

namespace scribant::services {

namespace {

constexpr int kLastLibraryError = 37;

// The largest resource file the environment reads, program files with their resources
// appended included.
constexpr std::size_t kMaxResourceFileBytes = std::size_t{64} << 20;

WORD fromErrno(int error) {
  return error > 0 && error <= kLastLibraryError ? static_cast<WORD>(error) : errors::kFileError;
}

// The whole file, or the error code for why it cannot be read. Only a regular file is read: a
// directory, a device, a FIFO or a socket is refused without reading from it (opening does not
// wait for a FIFO's writer), and so is a file larger than kMaxResourceFileBytes.
WORD readFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return fromErrno(errno);
  }
  struct stat info {};
  WORD code = 0;
  if (::fstat(fd, &info) != 0) {
    code = fromErrno(errno);
  } else if (S_ISDIR(info.st_mode)) {
    code = fromErrno(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    code = errors::kNotRegularFile;
  } else if (static_cast<std::uintmax_t>(info.st_size) > kMaxResourceFileBytes) {
    code = fromErrno(EFBIG);
  } else {
    std::vector<std::uint8_t> buffer(65536);
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n < 0) {
        code = fromErrno(errno);
        break;
      }
      if (n == 0) {
        break;
      }
      if (bytes.size() + static_cast<std::size_t>(n) > kMaxResourceFileBytes) {
        code = fromErrno(EFBIG);  // it grew while it was read
        break;
      }
      bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    }
  }
  ::close(fd);
  return code;
}

WORD fromDecodeError(rsc::DecodeErrorKind kind) {
  switch (kind) {
    case rsc::DecodeErrorKind::NotResourceFile:
      return errors::kNotResourceFile;
    case rsc::DecodeErrorKind::UnsupportedVersion:
      return errors::kResourceVersion;
    case rsc::DecodeErrorKind::Damaged:
      return errors::kResourceDamaged;
  }
  return errors::kResourceDamaged;
}

}  // namespace

void RSCOPENRESOURCEFILE(Environment& env, ServiceCall& call) {
  const auto pathPtr = call.pointer<const char>(0);
  std::string path;
  try {
    path = call.machine().memory().readCString(pathPtr.as<void>());
  } catch (const machine::MachineFault&) {
    call.note("the path has no end");
    call.writeError(errors::kBadArgument);
    return;
  }
  call.note([&] { return "path \"" + path + "\""; });
  const machine::DriveMap::Resolved host = call.machine().dos().drives().resolve(path);
  if (!host) {
    call.note("no such drive, or a path that climbs out of its drive");
    call.writeError(ENOENT);
    return;
  }
  std::vector<std::uint8_t> bytes;
  if (const WORD code = readFile(host.hostPath, bytes); code != 0) {
    call.note([&] { return "cannot read " + host.hostPath; });
    call.writeError(code);
    return;
  }
  rsc::DecodeResult decoded = rsc::decode(bytes);
  if (!decoded) {
    const rsc::DecodeError& error = decoded.error();
    call.note([&] { return error.message; });
    if (error.kind != rsc::DecodeErrorKind::NotResourceFile) {
      // A file that is meant to hold resources but cannot be used: the person running the
      // program learns which and why, trace or no trace.
      const std::string shown = host.hostPath == path ? path : path + " (" + host.hostPath + ")";
      env.diagnose("Scribant: resource file " + shown + " refused, " + rsc::toString(error.kind) +
                   ": " + error.message);
    }
    call.writeError(fromDecodeError(error.kind));
    return;
  }
  if (decoded.block().appended) {
    call.note("resources appended to a program file");
  }
  const WORD id =
      env.openResourceFile(std::make_unique<rsc::ResourceFile>(std::move(decoded).file()), path);
  if (id == 0) {
    call.writeError(errors::kTooManyFiles);
    return;
  }
  call.returnWord(id);
  call.writeError(0);
}

void RSCCLOSERESOURCEFILE(Environment& env, ServiceCall& call) {
  call.writeError(env.closeResourceFile(call.word(0)) ? 0 : errors::kBadFileId);
}

void RSCGETRESOURCE(Environment& env, ServiceCall& call) {
  const WORD id = call.word(0);
  const FarPtr<WORD> size = call.pointer<WORD>(1);
  WORD error = 0;
  const FarPtr<RSCSTRINGTYPE> table = env.stringResource(id, &error);
  // The out word receives the resource's size in bytes (0 when there is none).
  const WORD bytes = table.isNull() ? 0 : stringTableSize(table);
  if (size.isNull()) {
    call.note("outWord is a null pointer; the size is not written");
  } else {
    size.set(bytes);
  }
  if (table.isNull()) {
    call.note([&] { return "no string table " + std::to_string(id) + " in the open files"; });
  }
  call.returnPointer(table);
  call.writeError(error);
}

void RSCGETRESOURCESTRING(Environment&, ServiceCall& call) {
  const FarPtr<RSCSTRINGTYPE> table = call.pointer<RSCSTRINGTYPE>(0);
  const WORD index = call.word(1);
  const FarPtr<WORD> length = call.pointer<WORD>(2);
  const TableString found = findTableString(table, index);
  if (found.problem != nullptr) {
    call.note(found.problem);
  } else {
    call.note([&] {
      return "\"" + call.machine().memory().readText(found.text.as<void>(), found.length) + "\"";
    });
  }
  if (length.isNull()) {
    call.note("length is a null pointer; the length is not written");
  } else {
    length.set(found.length);
  }
  call.returnPointer(found.text);
}

}  // namespace scribant::services
