// Resource files: opened by path (a plain resource file, or a program file that carries its
// resources appended), closed by the ID the open gave; string-table resources from the open
// files, and the strings of any string table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "machine/dos_error.h"
#include "machine/host_fd.h"
#include "scribant/errors.h"
#include "scribant/rsc/decode.h"
#include "scribant/rsc/format.h"
#include "scribant/rsc/model.h"
#include "scribant/services/services.h"
#include "scribant/string_table.h"

namespace scribant::services {

namespace {

constexpr int kLastLibraryError = 37;

// The largest resource block the environment reads: a plain resource file, or the block
// appended to a program file, however large the program around it.
constexpr std::size_t kMaxResourceFileBytes = rsc::format::kMaxBlockBytes;

WORD fromErrno(int error) {
  return error > 0 && error <= kLastLibraryError ? static_cast<WORD>(error) : errors::kFileError;
}

// Reads count bytes at offset into out; false when the file gives fewer.
bool readAt(int fd, std::size_t offset, std::size_t count, std::uint8_t* out, int& error) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      error = n < 0 ? errno : 0;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::uint32_t le32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

struct Block {
  std::size_t offset, size;
};

// Where the block of a program file with resources appended lies, read from its trailer: only
// the block needs reading, not the program before it. Nothing when the file is anything else
// (a plain resource file, a file with no trailer, a trailer that names no block): it is then
// read whole, and decoding it says why it is refused.
std::optional<Block> appendedBlock(int fd, std::size_t fileSize) {
  namespace format = rsc::format;
  if (fileSize < format::kTrailerSize + format::kMagic.size()) {
    return std::nullopt;
  }
  std::array<std::uint8_t, format::kMagic.size()> head{};
  std::array<std::uint8_t, format::kTrailerSize> trailer{};
  int error = 0;
  if (!readAt(fd, 0, head.size(), head.data(), error) ||
      !readAt(fd, fileSize - trailer.size(), trailer.size(), trailer.data(), error)) {
    return std::nullopt;
  }
  if (head == format::kMagic ||
      !std::equal(format::kTrailerMagic.begin(), format::kTrailerMagic.end(),
                  trailer.end() - format::kTrailerMagic.size())) {
    return std::nullopt;
  }
  const std::size_t offset = le32(trailer.data());
  const std::size_t size = le32(trailer.data() + 4);
  if (offset == 0 || offset + size != fileSize - trailer.size() || size < head.size() ||
      !readAt(fd, offset, head.size(), head.data(), error) || head != format::kMagic) {
    return std::nullopt;
  }
  return Block{offset, size};
}

// The whole file open at fd, or the error code for why it cannot be read. Only a regular file
// is read: a directory, a device, a FIFO or a socket is refused without reading from it (it was
// opened without waiting for a FIFO's writer), and so is a block larger than
// kMaxResourceFileBytes. With `appendedAt`, of a program file with resources appended only the
// block is read (the program may be larger than the limit), and *appendedAt says where it starts
// (0 when the file was read whole; also where a block too large to read starts).
WORD readFile(int fd, std::vector<std::uint8_t>& bytes, std::size_t* appendedAt = nullptr) {
  struct stat info {};
  WORD code = 0;
  if (::fstat(fd, &info) != 0) {
    code = fromErrno(errno);
  } else if (S_ISDIR(info.st_mode)) {
    code = fromErrno(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    code = errors::kNotRegularFile;
  } else {
    const auto size = static_cast<std::size_t>(info.st_size);
    std::optional<Block> block;
    if (appendedAt != nullptr) {
      *appendedAt = 0;
      block = appendedBlock(fd, size);
    }
    if (block) {
      *appendedAt = block->offset;
      if (block->size > kMaxResourceFileBytes) {
        return fromErrno(EFBIG);  // a block of resources, too large to read
      }
      bytes.resize(block->size);
      int error = 0;
      if (readAt(fd, block->offset, block->size, bytes.data(), error)) {
        return 0;
      }
      *appendedAt = 0;
      bytes.clear();  // it changed meanwhile: read whole
    }
    if (size > kMaxResourceFileBytes) {
      return fromErrno(EFBIG);
    }
    // Read straight into the bytes, sized for the file as it was found, and on to its end
    // should it have grown meanwhile.
    bytes.resize(size);
    std::size_t done = 0;
    for (;;) {
      if (done == bytes.size()) {
        if (bytes.size() >= kMaxResourceFileBytes) {
          std::uint8_t more = 0;
          int error = 0;
          if (readAt(fd, done, 1, &more, error)) {
            code = fromErrno(EFBIG);  // it grew while it was read
          } else if (error != 0) {
            code = fromErrno(error);
          }
          break;
        }
        bytes.resize(std::min(bytes.size() * 2 + 4096, kMaxResourceFileBytes));
      }
      const ssize_t n =
          ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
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
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
  }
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
  // The file is reached beneath its drive's directory, as the program's own files are.
  const machine::DriveMap::Reached reached = call.machine().dos().drives().reach(path);
  if (!reached) {
    call.note([&] {
      std::string why = "not reached on its drive: DOS error " + std::to_string(reached.dosError);
      if (reached.dosError == machine::dos_error::kPathNotFound) {
        why += ", path not found (a missing directory or drive, or a path out of its drive)";
      }
      return why;
    });
    call.writeError(static_cast<WORD>(machine::dos_error::errnoOf(reached.dosError)));
    return;
  }
  if (reached.device != machine::DosDevice::None) {
    call.note("a DOS device, not a file");
    call.writeError(errors::kNotRegularFile);
    return;
  }
  const machine::DriveEntry& file = *reached.entry;
  const machine::HostFd fd(file.open(O_RDONLY | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    const int error = errno;
    call.note([&] { return "cannot open " + file.hostPath(); });
    call.writeError(fromErrno(error));
    return;
  }
  std::vector<std::uint8_t> bytes;
  std::size_t appendedAt = 0;
  if (const WORD code = readFile(fd.get(), bytes, &appendedAt); code != 0) {
    call.note([&] { return "cannot read " + file.hostPath(); });
    if (appendedAt != 0) {
      // Resources appended to a program, too many to read: the person running it learns why,
      // as of a damaged file.
      env.diagnose("Scribant: resource file " + path + " (" + file.hostPath() +
                   ") refused, too large: the resources appended at offset " +
                   std::to_string(appendedAt) + " are more than the " +
                   std::to_string(kMaxResourceFileBytes >> 20) + " MiB the environment reads");
    }
    call.writeError(code);
    return;
  }
  // A block read alone is decoded where it lies, so that what is said about it is said of the
  // file.
  rsc::DecodeResult decoded =
      appendedAt != 0 ? rsc::decodeAppended(bytes, appendedAt) : rsc::decode(bytes);
  if (!decoded) {
    const rsc::DecodeError& error = decoded.error();
    call.note([&] { return error.message; });
    if (error.kind != rsc::DecodeErrorKind::NotResourceFile) {
      // A file that is meant to hold resources but cannot be used: the person running the
      // program learns which and why, trace or no trace.
      const std::string shown = path + " (" + file.hostPath() + ")";
      env.diagnose("Scribant: resource file " + shown + " refused, " + rsc::toString(error.kind) +
                   ": " + error.message);
    }
    call.writeError(fromDecodeError(error.kind));
    return;
  }
  if (appendedAt != 0 || decoded.block().appended) {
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
