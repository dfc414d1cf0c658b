/*
 * Takes a resource source from its path to encoded bytes. buildSourceBlock runs compileSource and
 * then encodeBlock, and stops at the first stage that fails. During compilation, SourceImages
 * answers each request for a picture and remembers the outcome. Unreadable files, source errors
 * and format errors end up as text or diagnostics in the results.
 */
#include "tools/rc/source_build.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "scribant/rsc/encode.h"
#include "scribant/rsc/errors.h"
#include "scribant/rsc/format.h"
#include "tools/rc/files.h"
#include "tools/rc/lexer.h"
#include "tools/rc/picture.h"

namespace rc {

namespace {

namespace rsc = scribant::rsc;

// The pictures a source names, read relative to the source's directory. Each file is read once,
// however many canvases name it, and its canvases share the one picture; every file read is
// kept for the dependency rule. Pictures are refused once those read come to more than a
// resource file can hold.
class SourceImages {
 public:
  explicit SourceImages(const std::string& source)
      : dir_(std::filesystem::path(source).parent_path()) {}

  std::optional<rsc::Image> operator()(const std::string& name, std::string& why) {
    // "a/b.rsrc" naming "pics/x.png" gives "a/pics/x.png". An absolute name replaces the
    // directory, and a source without a directory leaves names relative to the working directory.
    const std::string path = (dir_ / name).string();
    // Failures are remembered too, so a second canvas naming a bad picture gets the same reason
    // without another read. The key is the path as spelled: "x.png" and "./x.png" are two entries.
    auto [it, fresh] = read_.try_emplace(path);
    if (fresh) {
      // Recorded before the read, so a picture that fails is listed as well.
      order_.push_back(path);
      it->second = readPicture(path);
    }
    if (!it->second.image) {
      why = it->second.why;
    }
    return it->second.image;
  }
  // The files read, in the order first named.
  const std::vector<std::string>& read() const { return order_; }

 private:
  struct Picture {
    std::optional<rsc::Image> image;
    std::string why;
  };

  Picture readPicture(const std::string& path) {
    Picture p;
    // Tested before reading, so the picture that takes the total past the limit is still accepted
    // and the next new one is refused.
    if (total_ > rsc::format::kMaxBlockBytes) {
      p.why = "not read: the pictures before it come to " + std::to_string(total_) +
              " bytes, more than a resource file holds (" +
              std::to_string(rsc::format::kMaxBlockBytes) + " bytes)";
      return p;
    }
    std::string why;
    const auto bytes = readRegularFile(path, kPictureLimit, why);
    if (!bytes) {
      p.why = "cannot read '" + shown(path) + "': " + why;
      return p;
    }
    std::string fault;
    p.image = decodePicture(*bytes, rsc::kMaxImageSide, fault);
    if (!p.image) {
      p.why = "'" + shown(path) + "': " + fault;
    } else {
      // Counts the decoded bits, not the PNG file's size, and a shared picture once.
      total_ += p.image->bits.size();
    }
    return p;
  }

  std::filesystem::path dir_;
  std::map<std::string, Picture> read_;
  std::vector<std::string> order_;
  std::size_t total_ = 0;  // the bytes of the pictures read
};

}  // namespace

CompiledSource compileSource(const std::string& path) {
  CompiledSource out;
  const auto source = readRegularFile(path, kSourceLimit, out.why);
  if (!source) {
    return out;
  }
  out.readable = true;
  SourceImages images(path);
  // The lambda refers to the one images object; a copy would gather its own list and leave read()
  // below empty.
  out.compiled =
      compile(std::string_view(reinterpret_cast<const char*>(source->data()), source->size()),
              [&](const std::string& name, std::string& reason) { return images(name, reason); });
  out.images = images.read();
  return out;
}

// Only a FormatError becomes text here; other exceptions pass through. A block of exactly
// kMaxBlockBytes is accepted. On either failure the bytes are cleared, so a caller cannot write a
// partial or oversized block.
EncodedBlock encodeBlock(const std::string& path, const Compiled& compiled) {
  EncodedBlock out;
  try {
    out.bytes = rsc::encode(compiled.file);
  } catch (const rsc::FormatError& e) {
    out.why = path + ": error: " + e.what();
    out.bytes.clear();
    return out;
  }
  if (out.bytes.size() > rsc::format::kMaxBlockBytes) {
    out.why = path + ": error: the resource file would be " + std::to_string(out.bytes.size()) +
              " bytes, more than the " + std::to_string(rsc::format::kMaxBlockBytes) + " bytes (" +
              std::to_string(rsc::format::kMaxBlockBytes >> 20) +
              " MiB) the environment opens; nothing written";
    out.bytes.clear();
  }
  return out;
}

SourceBlock buildSourceBlock(const std::string& path) {
  SourceBlock out;
  const CompiledSource source = compileSource(path);
  // Copied before the checks, so a caller gets the picture list even when compilation fails.
  out.images = source.images;
  if (!source.readable) {
    out.why = "cannot read '" + path + "': " + source.why;
    return out;
  }
  if (!source.compiled.ok()) {
    out.why = formatDiagnostic(path, source.compiled.errors.front());
    return out;
  }
  EncodedBlock encoded = encodeBlock(path, source.compiled);
  out.bytes = std::move(encoded.bytes);
  out.why = std::move(encoded.why);
  return out;
}

}  // namespace rc
