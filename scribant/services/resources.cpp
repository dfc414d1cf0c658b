// Resource files: opened by path (a plain resource file, or a program file that carries its
// resources appended), closed by the ID the open gave.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "scribant/errors.h"
#include "scribant/rsc/decode.h"
#include "scribant/rsc/model.h"
#include "scribant/services/services.h"

namespace scribant::services {

namespace {

constexpr int kLastLibraryError = 37;

// A DOS path with a drive letter goes through the drive map; any other path is the host's.
std::optional<std::string> hostPath(const Environment& env, const std::string& path) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    const auto it = env.options().drives.find(drive);
    if (it == env.options().drives.end()) {
      return std::nullopt;
    }
    std::string rest = path.substr(2);
    for (char& c : rest) {
      if (c == '\\') {
        c = '/';
      }
    }
    if (!rest.empty() && rest.front() == '/') {
      rest.erase(0, 1);
    }
    return it->second + "/" + rest;
  }
  return path;
}

WORD fromErrno(int error) {
  return error > 0 && error <= kLastLibraryError ? static_cast<WORD>(error) : errors::kFileError;
}

// The whole file, or the error code for why it cannot be read.
WORD readFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return fromErrno(errno);
  }
  struct stat info {};
  WORD code = 0;
  if (::fstat(fd, &info) != 0) {
    code = fromErrno(errno);
  } else if (S_ISDIR(info.st_mode)) {
    code = fromErrno(EISDIR);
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
  const auto host = hostPath(env, path);
  if (!host) {
    call.note("no such drive");
    call.writeError(ENOENT);
    return;
  }
  std::vector<std::uint8_t> bytes;
  if (const WORD code = readFile(*host, bytes); code != 0) {
    call.note([&] { return "cannot read " + *host; });
    call.writeError(code);
    return;
  }
  rsc::DecodeResult decoded = rsc::decode(bytes);
  if (!decoded) {
    call.note([&] { return decoded.error().message; });
    call.writeError(fromDecodeError(decoded.error().kind));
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

}  // namespace scribant::services
