/*
 * Turns the bytes of a resource block into a ResourceFile, or into one DecodeError that gives the
 * place in the file. decode finds the block with locateBlock, decodeAppended is handed it, and
 * both go on to decodeBlock, which runs a BlockDecoder. That reads the header, the table, the
 * pictures, the other resources and last the checksum, through Readers bound to one container
 * each. Faults are thrown as Damage with an offset in the block, and decodeBlock adds the block's
 * own offset. A newer minor version relaxes the checks for unknown kinds, unknown flags and extra
 * bytes.
 */
#include "scribant/rsc/decode.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scribant/rsc/appended.h"
#include "scribant/rsc/checksum.h"
#include "scribant/rsc/format.h"
#include "scribant/rsc/names.h"

namespace scribant::rsc {

namespace {

// A fault found while reading; decode() turns it into its error.
struct Damage {
  std::size_t offset;  // in the block
  std::string message;
};

// Reads one container (the header, a resource, a form's fields, a control, ...): every read is
// checked against the container's end, which lies inside the block.
class Reader {
 public:
  // begin and end count from the start of the block, not of the container, and must satisfy begin
  // <= end <= block.size(). So a position in a nested reader is already an offset in the block.
  Reader(std::span<const std::uint8_t> block, std::size_t begin, std::size_t end,
         std::string context)
      : block_(block), pos_(begin), end_(end), context_(std::move(context)) {}

  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return end_ - pos_; }
  const std::string& context() const { return context_; }
  void setContext(std::string context) { context_ = std::move(context); }

  std::uint8_t u8(const char* what) { return take(1, what)[0]; }
  std::uint16_t u16(const char* what) {
    const auto b = take(2, what);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::int16_t s16(const char* what) { return static_cast<std::int16_t>(u16(what)); }
  std::uint32_t u32(const char* what) {
    const auto b = take(4, what);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  Rect rect() {
    Rect r;
    r.x = s16("the rect's x");
    r.y = s16("the rect's y");
    r.width = s16("the rect's width");
    r.height = s16("the rect's height");
    return r;
  }
  // A text: its length, then its bytes.
  std::string text(const std::string& what) {
    // Taken before the length is read, so that a text that is too long is reported at its length
    // field.
    const std::size_t at = pos_;
    const std::uint16_t length = u16((what + "'s length").c_str());
    if (length > remaining()) {
      fail(at, what + " of " + std::to_string(length) + " bytes runs past the end (" +
                   std::to_string(remaining()) + " bytes left)");
    }
    const auto b = block_.subspan(pos_, length);
    pos_ += length;
    return std::string(b.begin(), b.end());
  }

  // The next size bytes as a container of their own; this reader moves past them.
  Reader part(std::size_t size, std::string context, std::size_t sizeAt) {
    // sizeAt is where the caller read the size: the fault is laid to that field and not to the
    // bytes it describes.
    if (size > remaining()) {
      fail(sizeAt, "a size of " + std::to_string(size) + " bytes runs past the end (" +
                       std::to_string(remaining()) + " bytes left)");
    }
    Reader inner(block_, pos_, pos_ + size, std::move(context));
    // Moves past the whole part however little of it the inner reader goes on to read. This is
    // what lets an item of unknown kind be passed over.
    pos_ += size;
    return inner;
  }

  // Stops at the container's end without a fault, unlike the reads.
  void skip(std::size_t n) { pos_ += std::min(n, remaining()); }

  // n bytes as they are; n must be at most remaining().
  std::vector<std::uint8_t> bytes(std::size_t n) {
    const auto b = take(n, "the bytes");
    return std::vector<std::uint8_t>(b.begin(), b.end());
  }

  // Bytes after everything this version stores: written by a newer minor version (skipped), or
  // damage.
  void finish(bool newer) {
    if (remaining() != 0 && !newer) {
      fail(pos_, std::to_string(remaining()) + " bytes follow the end of what this version stores");
    }
    skip(remaining());
  }

  [[noreturn]] void fail(std::size_t at, const std::string& what) const {
    throw Damage{at, context_.empty() ? what : context_ + ": " + what};
  }

 private:
  std::span<const std::uint8_t> take(std::size_t n, const char* what) {
    // The check behind the fixed-size reads. The position moves only after it, so a fault points
    // at the start of the value that did not fit.
    if (n > remaining()) {
      fail(pos_, std::string(what) + " runs past the end (" + std::to_string(remaining()) +
                     " bytes left, " + std::to_string(n) + " needed)");
    }
    const auto b = block_.subspan(pos_, n);
    pos_ += n;
    return b;
  }

  std::span<const std::uint8_t> block_;
  // Never beyond end_, because each move is checked or clamped first; remaining() relies on this
  // to not wrap.
  std::size_t pos_;
  std::size_t end_;
  std::string context_;
};

// One row of the resource table. table() checks that offset and size stay inside the block and
// behind the table, so readers can be built from them without another check. In the file the ID
// lies 2 bytes, the offset 4 and the size 8 bytes after the row's start, which is what faults add
// to the at member.
struct Entry {
  std::uint16_t kind;
  std::uint16_t id;
  std::size_t offset;
  std::size_t size;
  std::size_t at;  // of the entry itself
};

// Decodes one block into a ResourceFile. The info it refers to belongs to the caller, must already
// hold the block's offset and is filled in as the reading goes on, so after a fault it may be half
// filled.
class BlockDecoder {
 public:
  BlockDecoder(std::span<const std::uint8_t> block, BlockInfo& info) : block_(block), info_(info) {}

  // Fills out; returns the error of a version this reader does not know; throws Damage.
  std::optional<DecodeError> run(ResourceFile& out) {
    Reader header(block_, 0, block_.size(), "header");
    // Passed over without a look: locateBlock or decodeAppended has compared the magic before the
    // decoder is made.
    header.skip(format::kMagic.size());
    info_.major = header.u16("the major version");
    info_.minor = header.u16("the minor version");
    // Returned rather than thrown, since it is an error kind of its own and not damage. Nothing
    // after the version is read, as another major version may lay it out differently.
    if (info_.major != format::kMajor) {
      return DecodeError{DecodeErrorKind::UnsupportedVersion, info_.offset + 4,
                         "offset " + std::to_string(info_.offset + 4) + ": version " +
                             std::to_string(info_.major) + "." + std::to_string(info_.minor) +
                             " is not readable by this reader (version " +
                             std::to_string(format::kMajor) + "." + std::to_string(format::kMinor) +
                             ")"};
    }
    // Must be set before any resource is read, because finish and checkFlags take their strictness
    // from it.
    newer_ = info_.minor > format::kMinor;
    const std::uint32_t blockSize = header.u32("the block size");
    // The sizes must be equal, so both a block cut short and one with bytes behind it stop here.
    if (blockSize != block_.size()) {
      header.fail(8, "the block size says " + std::to_string(blockSize) +
                         " bytes, but the block has " + std::to_string(block_.size()));
    }
    const std::uint16_t headerSize = header.u16("the header size");
    const std::uint16_t count = header.u16("the resource count");
    // From 1.2 on the header ends with the checksum.
    const bool checked = info_.minor >= format::kChecksumSince;
    const std::size_t ownHeaderSize = checked ? format::kHeaderSize : format::kHeaderSizeBefore12;
    if (headerSize < ownHeaderSize || headerSize > block_.size()) {
      header.fail(12, "a header size of " + std::to_string(headerSize) +
                          " bytes is impossible (version " + std::to_string(info_.major) + "." +
                          std::to_string(info_.minor) + ": at least " +
                          std::to_string(ownHeaderSize) + ")");
    }
    // Only a newer minor version may have a longer header. Its extra bytes are passed over, since
    // the table is looked for at headerSize and not where this reader stopped.
    if (headerSize > ownHeaderSize && !newer_) {
      header.fail(12, "a header size of " + std::to_string(headerSize) +
                          " bytes is larger than this version writes");
    }
    // Only kept for now; it is compared after all resources have been read. Older blocks have no
    // such field, and reading it would run into the table.
    const std::uint32_t checksum = checked ? header.u32("the checksum") : 0;
    const std::size_t tableEnd = headerSize + std::size_t{count} * format::kEntrySize;
    if (tableEnd > block_.size()) {
      header.fail(14, "the table of " + std::to_string(count) +
                          " resources runs past the end of the block");
    }

    std::vector<Entry> entries = table(headerSize, count, tableEnd);
    // The pictures first: the canvases that show them name them wherever they lie.
    for (const Entry& e : entries) {
      if (e.kind == format::kKindPicture) {
        Reader r(block_, e.offset, e.offset + e.size, describePicture(e.id));
        // emplace keeps the first picture and reports false when the ID is taken, so a duplicate
        // is a fault at the ID in its table row and never replaces a picture.
        if (!pictures_.emplace(e.id, image(r)).second) {
          throw Damage{e.at + 2, "a second picture with ID " + hexId(e.id)};
        }
        r.finish(newer_);
        ++info_.pictures;
      }
    }
    // One set for each kind: a form and a string table may share an ID, two forms may not.
    std::set<std::uint16_t> formIds, tableIds, canvasIds;
    for (const Entry& e : entries) {
      Reader r(block_, e.offset, e.offset + e.size, "");
      switch (e.kind) {
        case format::kKindForm:
          r.setContext(describeForm(e.id, ""));
          unique(formIds, e, "form");
          out.forms.push_back(form(r, e.id));
          break;
        case format::kKindStringTable:
          r.setContext(describeStringTable(e.id, ""));
          unique(tableIds, e, "string table");
          out.stringTables.push_back(stringTable(r, e.id));
          break;
        case format::kKindCanvas:
          r.setContext(describeCanvasResource(e.id, ""));
          unique(canvasIds, e, "canvas resource");
          out.canvasResources.push_back(canvasResource(r, e.id));
          break;
        case format::kKindPicture:
          break;  // read above
        default:
          // In a newer block an unknown kind is counted and left unread. Its table row has still
          // been checked for range and overlap.
          if (!newer_) {
            throw Damage{e.at, "resource of unknown kind " + std::to_string(e.kind)};
          }
          ++info_.skipped;
          break;
      }
    }
    // Checked last, so that damage the structure shows is reported where it lies.
    if (checked) {
      // The header size check above has shown that the block holds at least kHeaderSize bytes,
      // which blockChecksum requires.
      const std::uint32_t found = blockChecksum(block_);
      if (found != checksum) {
        throw Damage{format::kChecksumAt, "the checksum says " + hexChecksum(checksum) +
                                              ", but the block's contents give " +
                                              hexChecksum(found)};
      }
      // Stored only once it has matched.
      info_.checksum = checksum;
    }
    return std::nullopt;
  }

 private:
  std::vector<Entry> table(std::size_t headerSize, std::uint16_t count, std::size_t tableEnd) {
    Reader r(block_, headerSize, tableEnd, "resource table");
    std::vector<Entry> entries;
    for (std::uint16_t i = 0; i < count; ++i) {
      Entry e{};
      e.at = r.pos();
      e.kind = r.u16("the kind");
      e.id = r.u16("the ID");
      e.offset = r.u32("the offset");
      e.size = r.u32("the size");
      const std::string what = "entry " + std::to_string(i + 1) + ": ";
      // An offset equal to the block's size passes, but then only a size of 0 gets through the
      // next check.
      if (e.offset < tableEnd || e.offset > block_.size()) {
        r.fail(e.at + 4, what + "offset " + std::to_string(e.offset) +
                             " is outside the resources (" + std::to_string(tableEnd) + " to " +
                             std::to_string(block_.size()) + ")");
      }
      // Written as a subtraction so that a large size cannot overflow a sum; the check above keeps
      // it from wrapping. In a block of 100 bytes, offset 90 leaves 10, so a size of 20 fails.
      if (e.size > block_.size() - e.offset) {
        r.fail(e.at + 8, what + std::to_string(e.size) + " bytes at offset " +
                             std::to_string(e.offset) + " run past the end of the block");
      }
      // Only the known kinds must have a nonzero ID; a row of another kind is left for run() to
      // refuse or skip.
      if (e.id == 0 && (e.kind == format::kKindForm || e.kind == format::kKindStringTable ||
                        e.kind == format::kKindCanvas || e.kind == format::kKindPicture)) {
        r.fail(e.at + 2, what + "a resource's ID must not be 0");
      }
      entries.push_back(e);
    }
    // Sorts a copy, because the entries are returned in table order and the resources of the
    // result follow that order.
    std::vector<Entry> byOffset = entries;
    std::sort(byOffset.begin(), byOffset.end(),
              [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
    for (std::size_t i = 1; i < byOffset.size(); ++i) {
      const Entry& prev = byOffset[i - 1];
      const Entry& next = byOffset[i];
      // After sorting, comparing neighbours is enough, for a resource that reaches into a later
      // one also reaches into the next. With 20 bytes at offset 40, a next offset of 50 overlaps
      // and one of 60 only touches.
      if (next.offset < prev.offset + prev.size) {
        // The fault is laid to the row that comes later in the table, which need not be the
        // resource that lies later in the block.
        const Entry& later = next.at > prev.at ? next : prev;
        r.fail(later.at + 4, "the resources at offsets " + std::to_string(prev.offset) + " and " +
                                 std::to_string(next.offset) + " overlap");
      }
    }
    return entries;
  }

  void unique(std::set<std::uint16_t>& ids, const Entry& e, const char* what) {
    if (!ids.insert(e.id).second) {
      throw Damage{e.at + 2, std::string("a second ") + what + " with ID " + hexId(e.id)};
    }
  }

  Form form(Reader& r, std::uint16_t id) {
    Form f;
    f.id = id;
    const std::size_t sizeAt = r.pos();
    const std::uint32_t fieldsSize = r.u32("the size of the form's fields");
    // The form's own fields are a container with a size of their own, so a newer version can add
    // fields there without moving the item count that follows.
    Reader fields = r.part(fieldsSize, r.context(), sizeAt);
    f.rect = fields.rect();
    f.frameType = fields.u16("the frame type");
    const std::size_t flagsAt = fields.pos();
    const std::uint16_t flags = fields.u16("the flags");
    checkFlags(fields, flags, format::kFormModal, flagsAt);
    f.modal = (flags & format::kFormModal) != 0;
    f.staticTextFont = fields.u16("the static text font");
    f.fieldFont = fields.u16("the field font");
    f.symbol = fields.text("the symbol");
    f.title = fields.text("the title");
    fields.finish(newer_);

    const std::size_t countAt = r.pos();
    const std::uint16_t count = r.u16("the item count");
    // Each item needs at least its header, so an impossible count is reported at the count itself
    // and not at whichever item first runs out of bytes.
    if (std::size_t{count} * format::kItemHeader > r.remaining()) {
      r.fail(countAt, std::to_string(count) + " items do not fit in the " +
                          std::to_string(r.remaining()) + " bytes left");
    }
    // ids holds the IDs of the controls. Controls, lists and fields may not share an ID with each
    // other, while graphics and canvases are only compared with their own kind. Both kinds of
    // canvas use the one set.
    std::set<std::uint16_t> ids, fieldIds, listIds, graphicIds, canvasIds;
    // Where each field's ID was read: a field's ID is no control's or list's either, whichever
    // comes first in the file.
    std::vector<std::pair<std::uint16_t, std::size_t>> fieldIdsAt;
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::size_t itemAt = r.pos();
      const std::uint16_t kind = r.u16("an item's kind");
      const std::size_t itemSizeAt = r.pos();
      const std::uint32_t size = r.u32("an item's size");
      const std::string where = r.context() + ", item " + std::to_string(i + 1);
      // Moves r to the next item at once, so the branches below work on their own reader and
      // cannot disturb the loop.
      Reader item = r.part(size, where, itemSizeAt);
      if (kind == format::kItemControl) {
        const std::size_t index = f.controls.size();
        item.setContext(r.context() + ", control " + std::to_string(index + 1));
        f.controls.push_back(control(item, ids, listIds));
      } else if (kind == format::kItemField) {
        item.setContext(r.context() + ", field " + std::to_string(f.fields.size() + 1));
        // The position is noted before field() reads, while the item still stands at its ID. The 0
        // holds the place until the ID is known, two lines down.
        fieldIdsAt.emplace_back(0, item.pos());
        f.fields.push_back(field(item, fieldIds));
        fieldIdsAt.back().first = f.fields.back().id;
      } else if (kind == format::kItemList) {
        const std::size_t index = f.lists.size();
        item.setContext(r.context() + ", list " + std::to_string(index + 1));
        // The two sets are passed the other way round than for control(): each method inserts into
        // the first and looks in the second. So a clash is found whether the control or the list
        // comes first.
        f.lists.push_back(list(item, listIds, ids));
      } else if (kind == format::kItemGraphic) {
        item.setContext(r.context() + ", graphic " + std::to_string(f.graphics.size() + 1));
        f.graphics.push_back(graphic(item, graphicIds));
      } else if (kind == format::kItemCanvas) {
        item.setContext(r.context() + ", canvas " + std::to_string(f.canvases.size() + 1));
        f.canvases.push_back(canvas(item, canvasIds));
      } else if (kind == format::kItemPictureCanvas) {
        item.setContext(r.context() + ", canvas " + std::to_string(f.canvases.size() + 1));
        f.canvases.push_back(pictureCanvas(item, canvasIds));
      } else if (newer_) {
        // part() has already moved past the item's bytes, so counting it is all that is left to
        // do.
        ++info_.skipped;
      } else {
        r.fail(itemAt,
               "item " + std::to_string(i + 1) + " is of unknown kind " + std::to_string(kind));
      }
    }
    // Runs after the loop, when the IDs of all controls and lists are known. A field with ID 7
    // followed by a control with ID 7 is reported at the field.
    for (std::size_t i = 0; i < fieldIdsAt.size(); ++i) {
      const auto [fieldId, at] = fieldIdsAt[i];
      const char* other = ids.contains(fieldId)       ? "control"
                          : listIds.contains(fieldId) ? "list"
                                                      : nullptr;
      if (other != nullptr) {
        r.fail(at, "field " + std::to_string(i + 1) + ": the form has a " + other +
                       " with the same ID " + hexId(fieldId));
      }
    }
    r.finish(newer_);
    return f;
  }

  Control control(Reader& r, std::set<std::uint16_t>& ids, const std::set<std::uint16_t>& lists) {
    Control c;
    const std::size_t idAt = r.pos();
    c.id = r.u16("the ID");
    if (c.id == 0) {
      r.fail(idAt, "a control's ID must not be 0");
    }
    if (!ids.insert(c.id).second) {
      r.fail(idAt, "the form has another control with ID " + hexId(c.id));
    }
    if (lists.contains(c.id)) {
      r.fail(idAt, "the form has a list with the same ID " + hexId(c.id));
    }
    // Later faults in this control name its ID as well as its number; the ID checks above run
    // before that, with the number alone.
    r.setContext(r.context() + " (ID " + hexId(c.id) + ")");
    const std::size_t kindAt = r.pos();
    const std::uint16_t kind = r.u16("the control kind");
    if (kind > format::kLastControlKind && !newer_) {
      r.fail(kindAt, "unknown control kind " + std::to_string(kind));
    }
    // In a block of a newer version this can be a value past kLastControlKind, which code that
    // switches on the kind must expect.
    c.kind = static_cast<ControlKind>(kind);
    // The order of the reads from here on is the layout in the file. Moving one shifts all that
    // follow, whatever the order of the struct's members.
    c.rect = r.rect();
    c.font = r.u16("the font");
    c.group = r.u16("the group");
    const std::size_t flagsAt = r.pos();
    const std::uint16_t flags = r.u16("the flags");
    checkFlags(r, flags, format::kControlEnabled | format::kControlVisible, flagsAt);
    c.enabled = (flags & format::kControlEnabled) != 0;
    c.visible = (flags & format::kControlVisible) != 0;
    c.frameType = r.u16("the frame type");
    c.frameDiam = r.u16("the frame diameter");
    c.value = r.s16("the value");
    c.minValue = r.s16("the minimum value");
    c.maxValue = r.s16("the maximum value");
    c.textJust = r.u8("the text justification");
    c.symbol = r.text("the symbol");
    c.label = r.text("the label");
    r.finish(newer_);
    return c;
  }

  Field field(Reader& r, std::set<std::uint16_t>& ids) {
    Field f;
    const std::size_t idAt = r.pos();
    f.id = r.u16("the ID");
    if (f.id == 0) {
      r.fail(idAt, "a field's ID must not be 0");
    }
    if (!ids.insert(f.id).second) {
      r.fail(idAt, "the form has another field with ID " + hexId(f.id));
    }
    r.setContext(r.context() + " (ID " + hexId(f.id) + ")");
    f.rect = r.rect();
    f.font = r.u16("the font");
    const std::size_t maxAt = r.pos();
    f.maxLength = r.u16("the maximum length");
    // Both ends of the range are allowed: 1 and kFieldMaxLength pass, 0 does not.
    if (f.maxLength == 0 || f.maxLength > format::kFieldMaxLength) {
      r.fail(maxAt, "a maximum length of " + std::to_string(f.maxLength) +
                        " bytes is outside 1 to " + std::to_string(format::kFieldMaxLength));
    }
    const std::size_t flagsAt = r.pos();
    const std::uint16_t bits = r.u16("the property bits");
    checkFlags(r, bits, format::kFieldBits, flagsAt);
    f.editable = (bits & format::kFieldEditable) != 0;
    f.singleLine = (bits & format::kFieldSingleLine) != 0;
    f.underlined = (bits & format::kFieldUnderlined) != 0;
    f.numeric = (bits & format::kFieldNumeric) != 0;
    f.rightAligned = (bits & format::kFieldRightAligned) != 0;
    // The file stores the opposite of the member: a word of 0 gives an enabled field, though every
    // other property is then off.
    f.enabled = (bits & format::kFieldDisabled) == 0;
    f.symbol = r.text("the symbol");
    const std::size_t textAt = r.pos();
    f.text = r.text("the text");
    if (f.text.find('\0') != std::string::npos) {
      r.fail(textAt, "the text holds a NUL byte");
    }
    // A text that fills the field exactly is allowed: with a maximum of 10, 10 bytes pass and 11
    // fail.
    if (f.text.size() > f.maxLength) {
      r.fail(textAt, "the text of " + std::to_string(f.text.size()) +
                         " bytes is longer than the maximum length of " +
                         std::to_string(f.maxLength));
    }
    r.finish(newer_);
    return f;
  }

  List list(Reader& r, std::set<std::uint16_t>& ids, const std::set<std::uint16_t>& controls) {
    List l;
    const std::size_t idAt = r.pos();
    l.id = r.u16("the ID");
    if (l.id == 0) {
      r.fail(idAt, "a list's ID must not be 0");
    }
    if (!ids.insert(l.id).second) {
      r.fail(idAt, "the form has another list with ID " + hexId(l.id));
    }
    if (controls.contains(l.id)) {
      r.fail(idAt, "the form has a control with the same ID " + hexId(l.id));
    }
    r.setContext(r.context() + " (ID " + hexId(l.id) + ")");
    l.rect = r.rect();
    l.font = r.u16("the font");
    l.frameType = r.u16("the frame type");
    const std::size_t flagsAt = r.pos();
    const std::uint16_t flags = r.u16("the flags");
    checkFlags(r, flags, format::kListVisible, flagsAt);
    l.visible = (flags & format::kListVisible) != 0;
    l.rows = r.u16("the rows shown");
    // The choice comes before the item count in the file, so it can only be checked after the
    // items; its position is kept for that fault.
    const std::size_t choiceAt = r.pos();
    l.choice = r.u16("the choice");
    l.symbol = r.text("the symbol");
    l.title = r.text("the title");
    const std::size_t countAt = r.pos();
    const std::uint16_t count = r.u16("the item count");
    // Each item takes at least the 2 bytes of its length, so 5 items need 10 bytes. This also
    // keeps the reserve below in proportion to the bytes really there.
    if (count * std::size_t{2} > r.remaining()) {
      r.fail(countAt, std::to_string(count) + " items do not fit in the " +
                          std::to_string(r.remaining()) + " bytes left");
    }
    l.items.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::size_t at = r.pos();
      l.items.push_back(r.text("item " + std::to_string(i + 1)));
      if (l.items.back().find('\0') != std::string::npos) {
        r.fail(at, "item " + std::to_string(i + 1) + " holds a NUL byte");
      }
    }
    // The count itself is still a valid choice: with 3 items, 0 to 3 pass and 4 fails.
    if (l.choice > count) {
      r.fail(choiceAt, "the choice " + std::to_string(l.choice) + " is past the last of its " +
                           std::to_string(count) + " items");
    }
    r.finish(newer_);
    return l;
  }

  // An item's ID: nonzero and unique among the form's items of its kind. The context names the
  // ID from here on.
  std::uint16_t itemId(Reader& r, std::set<std::uint16_t>& ids, const char* what) {
    const std::size_t idAt = r.pos();
    const std::uint16_t id = r.u16("the ID");
    if (id == 0) {
      r.fail(idAt, std::string("a ") + what + "'s ID must not be 0");
    }
    if (!ids.insert(id).second) {
      r.fail(idAt, std::string("the form has another ") + what + " with ID " + hexId(id));
    }
    r.setContext(r.context() + " (ID " + hexId(id) + ")");
    return id;
  }

  Graphic graphic(Reader& r, std::set<std::uint16_t>& ids) {
    Graphic g;
    // The ID is the first word of the item, so it must be read before anything else; from then on
    // faults name it.
    g.id = itemId(r, ids, "graphic");
    g.rect = r.rect();
    g.font = r.u16("the font");
    g.pattern = r.u8("the pattern");
    g.symbol = r.text("the symbol");
    g.text = r.text("the text");
    r.finish(newer_);
    return g;
  }

  Canvas canvas(Reader& r, std::set<std::uint16_t>& ids) {
    Canvas c;
    c.id = itemId(r, ids, "canvas");
    c.rect = r.rect();
    c.resourceId = r.u16("the canvas resource ID");
    c.symbol = r.text("the symbol");
    // A resource ID of 0 means that the picture follows in the item itself. With any other ID only
    // the ID is stored and the image stays as constructed.
    if (c.resourceId == 0) {
      c.image = image(r);
    }
    r.finish(newer_);
    return c;
  }

  // A canvas of its own picture that other canvases show too: the picture is the file's, and
  // the canvas shares its bytes.
  Canvas pictureCanvas(Reader& r, std::set<std::uint16_t>& ids) {
    Canvas c;
    c.id = itemId(r, ids, "canvas");
    c.rect = r.rect();
    const std::size_t pictureAt = r.pos();
    const std::uint16_t picture = r.u16("the picture ID");
    c.symbol = r.text("the symbol");
    // run() has read every picture before the first form, so a missing ID here is missing from the
    // whole file and not just still to come.
    const auto found = pictures_.find(picture);
    if (found == pictures_.end()) {
      // Reported at the picture ID, although the symbol behind it has been read by now.
      r.fail(pictureAt, "the file has no picture with ID " + hexId(picture));
    }
    c.image = found->second;
    r.finish(newer_);
    return c;
  }

  CanvasResource canvasResource(Reader& r, std::uint16_t id) {
    CanvasResource c;
    // The resource's own bytes hold no ID; it comes from the table row.
    c.id = id;
    c.symbol = r.text("the symbol");
    c.image = image(r);
    r.finish(newer_);
    return c;
  }

  // The size is checked before the bits are read: a picture holds 1 to kMaxImageSide pixels
  // each way, and its rows must fit in what holds it.
  Image image(Reader& r) {
    Image i;
    const std::size_t sizeAt = r.pos();
    i.width = r.u16("the image's width");
    i.height = r.u16("the image's height");
    if (i.width == 0 || i.height == 0 || i.width > kMaxImageSide || i.height > kMaxImageSide) {
      r.fail(sizeAt, "an image of " + std::to_string(i.width) + " x " + std::to_string(i.height) +
                         " pixels (1 to " + std::to_string(kMaxImageSide) + " each way)");
    }
    // Worked out only after both sides are known to be in range, so the dimensions cannot ask for
    // more than a picture of the largest size.
    const std::size_t bytes = i.byteSize();
    if (bytes > r.remaining()) {
      r.fail(sizeAt, "the image of " + std::to_string(i.width) + " x " + std::to_string(i.height) +
                         " pixels runs past the end (" + std::to_string(r.remaining()) +
                         " bytes left, " + std::to_string(bytes) + " needed)");
    }
    // bytes() requires a count within what remains, which the check above has just shown.
    i.bits = r.bytes(bytes);
    return i;
  }

  StringTable stringTable(Reader& r, std::uint16_t id) {
    StringTable t;
    t.id = id;
    t.symbol = r.text("the symbol");
    const std::size_t countAt = r.pos();
    const std::uint16_t count = r.u16("the string count");
    // As with a list's items, the 2-byte length of each string gives the least room the count
    // needs, before memory is reserved for it.
    if (count * std::size_t{2} > r.remaining()) {
      r.fail(countAt, std::to_string(count) + " strings do not fit in the " +
                          std::to_string(r.remaining()) + " bytes left");
    }
    t.strings.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
      // Unlike a list's items, these strings may hold NUL bytes.
      t.strings.push_back(r.text("string " + std::to_string(i + 1)));
    }
    r.finish(newer_);
    return t;
  }

  // Flags this version does not define are damage, unless a newer version set them.
  void checkFlags(const Reader& r, std::uint16_t flags, std::uint16_t known, std::size_t at) const {
    // With known flags 0x0003, a word of 0x0005 leaves 0x0004 and fails. In a newer block such
    // bits are dropped, since the callers test only the flags they know.
    if ((flags & ~known) != 0 && !newer_) {
      r.fail(at, "unknown flags " + hexId(flags & ~known & 0xFFFFU));
    }
  }

  std::span<const std::uint8_t> block_;
  BlockInfo& info_;
  bool newer_ = false;
  // Filled by run() before any form is read, and not part of the result: pictures reach it only
  // through the canvases that show them.
  std::map<std::uint16_t, Image> pictures_;  // by ID
};

}  // namespace

const char* toString(DecodeErrorKind kind) {
  switch (kind) {
    case DecodeErrorKind::NotResourceFile:
      return "not a resource file";
    case DecodeErrorKind::UnsupportedVersion:
      return "unsupported version";
    case DecodeErrorKind::Damaged:
      return "damaged resource file";
  }
  // Reached only by a value that is none of the enumerators.
  return "?";
}

DecodeResult::DecodeResult(ResourceFile file, BlockInfo block)
    : value_(Decoded{std::move(file), block}) {}

DecodeResult::DecodeResult(DecodeError error) : value_(std::move(error)) {}

namespace {

// info is a copy that the decoder fills by reference; it goes into the result on success. After a
// fault only its offset is used, and the partly filled file is dropped.
DecodeResult decodeBlock(std::span<const std::uint8_t> block, BlockInfo info) {
  ResourceFile file;
  try {
    BlockDecoder decoder(block, info);
    if (auto versionError = decoder.run(file)) {
      // This error already counts from the start of the file, as run() adds the offset itself, so
      // it must not be shifted again.
      return *versionError;
    }
  } catch (const Damage& d) {
    // The decoder knows only places in the block: a fault at 12 in a block that starts at 1000 is
    // reported at 1012.
    const std::size_t at = info.offset + d.offset;
    return DecodeError{DecodeErrorKind::Damaged, at,
                       "offset " + std::to_string(at) + ": " + d.message};
  }
  return DecodeResult(std::move(file), info);
}

}  // namespace

DecodeResult decode(std::span<const std::uint8_t> fileBytes) {
  const auto located = locateBlock(fileBytes);
  if (const auto* error = std::get_if<DecodeError>(&located)) {
    return *error;
  }
  const auto& where = std::get<BlockLocation>(located);
  // The offset must be set before decoding, because errors are built from it. It is 0 for a plain
  // file, where block and file offsets are the same.
  BlockInfo info;
  info.appended = where.appended;
  info.offset = where.offset;
  info.size = where.size;
  return decodeBlock(fileBytes.subspan(where.offset, where.size), info);
}

DecodeResult decodeAppended(std::span<const std::uint8_t> block, std::size_t offsetInFile) {
  // The block comes without a call to locateBlock, so its magic is compared here; the decoder
  // would skip those bytes unread. The size is tested first, as equal reads as many bytes as the
  // magic has.
  if (block.size() < format::kMagic.size() ||
      !std::equal(format::kMagic.begin(), format::kMagic.end(), block.begin())) {
    return DecodeError{DecodeErrorKind::Damaged, offsetInFile,
                       "offset " + std::to_string(offsetInFile) +
                           ": the block the trailer names does not start with the resource magic"};
  }
  BlockInfo info;
  info.appended = true;
  info.offset = offsetInFile;
  info.size = block.size();
  return decodeBlock(block, info);
}

}  // namespace scribant::rsc
