/*
 * Walks a DOS path down the host's directories and gives back either an entry, which is a name
 * together with its open parent directory, or a DOS error code. walkBeneath takes names from a
 * queue and opens each one relative to the directory reached so far. A Descent keeps the
 * directories passed through, so going up drops the last one instead of asking the host for a
 * parent. The entry shares ownership of its directory, so later opens start from the place the
 * walk reached.
 */
#include "machine/drive_entry.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "machine/dos_error.h"

namespace machine {

namespace {

// The text of the link open (O_PATH) at fd, or nothing when it cannot be read whole.
std::optional<std::string> linkText(int fd) {
  std::string text(PATH_MAX, '\0');
  // The empty name makes readlinkat read the link that fd itself refers to, so the text belongs to
  // the link the walk opened even if its name has been replaced since. A result that fills the
  // buffer may have been cut short, so it is refused.
  const ssize_t n = ::readlinkat(fd, "", text.data(), text.size());
  if (n < 0 || static_cast<std::size_t>(n) >= text.size()) {
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// The directories a walk has gone down into below the root, each held open, with their names.
class Descent {
 public:
  explicit Descent(std::shared_ptr<const HostFd> root) : root_(std::move(root)) {}

  const std::shared_ptr<const HostFd>& here() const {
    return below_.empty() ? root_ : below_.back();
  }
  void enter(HostFd directory, std::string name) {
    below_.push_back(std::make_shared<const HostFd>(std::move(directory)));
    names_.push_back(std::move(name));
  }
  // Up one directory; false at the root, above which nothing of the drive lies.
  bool leave() {
    if (below_.empty()) {
      return false;
    }
    // Both lists shrink together, so that names() keeps spelling the way to here().
    below_.pop_back();
    names_.pop_back();
    return true;
  }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::shared_ptr<const HostFd> root_;
  std::vector<std::shared_ptr<const HostFd>> below_;
  std::vector<std::string> names_;
};

}  // namespace

std::uint16_t dosErrorOf(int error, std::uint16_t whenMissing) {
  switch (error) {
    case ENOENT:
      return whenMissing;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return dos_error::kAccessDenied;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    case ENOMEM:
      return dos_error::kNoMemory;
    default:
      return dos_error::kGeneralFailure;
  }
}

std::string hostPathUnder(const std::string& root, const std::vector<std::string>& names) {
  std::string host = root;
  for (const std::string& name : names) {
    // A root that ends in a slash gets no second one: "/" and "A" give "/A", while "/d" and "A"
    // give "/d/A".
    if (host.empty() || host.back() != '/') {
      host += '/';
    }
    host += name;
  }
  return host;
}

std::string DrivePath::dos() const {
  std::string text{drive, ':'};
  if (names.empty()) {
    text += '\\';
  }
  for (const std::string& name : names) {
    text += '\\';
    text += name;
  }
  return text;
}

int DriveEntry::open(int flags, mode_t mode) const {
  return ::openat(directory(), name_.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool DriveEntry::status(struct stat& info) const {
  return ::fstatat(directory(), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

Walked walkBeneath(const std::string& root, const DrivePath& path) {
  HostFd rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!rootFd) {
    return {std::nullopt, dosErrorOf(errno, dos_error::kPathNotFound)};
  }
  Descent descent(std::make_shared<const HostFd>(std::move(rootFd)));
  // The DOS path is built from the names the walk went through, not from path.names, so it shows
  // where links led. For "." the directory itself is meant and no name is added.
  const auto entry = [&](std::string name) {
    std::vector<std::string> names = descent.names();
    if (name != ".") {
      names.push_back(name);
    }
    std::string host = hostPathUnder(root, names);
    return Walked{
        DriveEntry(descent.here(), std::move(name), DrivePath{path.drive, names}, std::move(host)),
        0};
  };
  std::deque<std::string> pending(path.names.begin(), path.names.end());
  int links = 0;
  while (!pending.empty()) {
    std::string name = std::move(pending.front());
    pending.pop_front();
    if (name.empty() || name == ".") {
      continue;
    }
    if (name == "..") {
      if (!descent.leave()) {
        return {std::nullopt, dos_error::kPathNotFound};
      }
      continue;
    }
    const bool last = pending.empty();
    // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so the type check below sees
    // the link and not its target.
    HostFd found(::openat(descent.here()->get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!found) {
      if (errno == ENOENT && last) {
        return entry(std::move(name));  // to be created
      }
      return {std::nullopt, dosErrorOf(errno, dos_error::kPathNotFound)};
    }
    struct stat info {};
    if (::fstat(found.get(), &info) != 0) {
      return {std::nullopt, dosErrorOf(errno, dos_error::kPathNotFound)};
    }
    if (S_ISLNK(info.st_mode)) {
      const std::optional<std::string> text = linkText(found.get());
      // The count runs over the whole walk: 40 links pass and the 41st fails, which also ends a
      // loop of links.
      if (++links > kMaxLinks || !text || text->empty() || text->front() == '/') {
        return {std::nullopt, dos_error::kPathNotFound};
      }
      // The link's names are walked in its place, from the directory that holds it.
      std::vector<std::string> names;
      std::size_t start = 0;
      // A trailing slash leaves an empty last name: "B/" gives "B" and "", so B is not last, must
      // be an existing directory, and is returned as ".".
      while (start <= text->size()) {
        std::size_t end = text->find('/', start);
        if (end == std::string::npos) {
          end = text->size();
        }
        names.push_back(text->substr(start, end - start));
        start = end + 1;
      }
      // With "X" still to come, a link reading "../D" leaves "..", "D", "X" in the queue.
      pending.insert(pending.begin(), names.begin(), names.end());
      continue;
    }
    if (last) {
      return entry(std::move(name));
    }
    if (!S_ISDIR(info.st_mode)) {
      return {std::nullopt, dos_error::kPathNotFound};
    }
    descent.enter(std::move(found), std::move(name));
  }
  // The path ends on a directory named whole: the root, or one a ".." of a link led back to.
  return entry(".");
}

}  // namespace machine
