/*
 * Turns a resource model into the bytes of one block: a header, a table of fixed-size entries,
 * then the resources' bodies. encode() first checks the resource IDs and works out which pictures
 * are shared, because that settles how many table entries there are and so where the bodies begin.
 * Forms, string tables, canvas resources and shared pictures are then written in that order
 * through a single ByteWriter, which the helpers append to in turn. Sizes and offsets known only
 * after writing go out as zero and are patched later. A value that breaks a checked rule ends the
 * work with a FormatError, so no partial block is returned.
 */
#include "scribant/rsc/encode.h"

#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "scribant/rsc/byte_writer.h"
#include "scribant/rsc/checksum.h"
#include "scribant/rsc/errors.h"
#include "scribant/rsc/format.h"
#include "scribant/rsc/names.h"

namespace scribant::rsc {

namespace {

// Both text lengths and element counts are stored in 16 bits, so this one limit guards each
// narrowing cast to a length or count word.
constexpr std::size_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

// Does not return, so a caller's code after a failed check can rely on the condition holding.
[[noreturn]] void refuse(const std::string& where, const std::string& what) {
  throw FormatError(where + ": " + what);
}

// A text is its byte length in 16 bits and then its bytes, with no terminator: "Hi" takes 4 bytes.
// The length is checked before the cast, which would otherwise store 65537 as 1 and leave the
// reader out of step with what follows.
void text(ByteWriter& w, const std::string& s, const std::string& where, const char* what) {
  if (s.size() > kMaxCount) {
    refuse(where, std::string(what) + " is " + std::to_string(s.size()) +
                      " bytes long; a text holds at most 65535");
  }
  w.u16(static_cast<std::uint16_t>(s.size()));
  w.raw(s);
}

// Four signed 16-bit values, 8 bytes in all, so a position left of or above the origin keeps its
// sign.
void rect(ByteWriter& w, const Rect& r) {
  w.s16(r.x);
  w.s16(r.y);
  w.s16(r.width);
  w.s16(r.height);
}

void control(ByteWriter& w, const Control& c, const std::string& where) {
  const auto kind = static_cast<std::uint16_t>(c.kind);
  if (kind > format::kLastControlKind) {
    refuse(where, "control kind " + std::to_string(kind) + " is not known to this version");
  }
  w.u16(c.id);
  w.u16(kind);
  rect(w, c.rect);
  w.u16(c.font);
  w.u16(c.group);
  // Two independent bits in one word: enabled and visible gives 3, visible but disabled gives 2.
  w.u16(static_cast<std::uint16_t>((c.enabled ? format::kControlEnabled : 0) |
                                   (c.visible ? format::kControlVisible : 0)));
  w.u16(c.frameType);
  w.u16(c.frameDiam);
  w.s16(c.value);
  w.s16(c.minValue);
  w.s16(c.maxValue);
  w.u8(c.textJust);
  text(w, c.symbol, where, "the symbol");
  text(w, c.label, where, "the label");
}

// The last bit is inverted: it is set for a field that is not enabled. An editable, single-line,
// enabled field gives 0x0003, and the same field disabled gives 0x0083.
std::uint16_t fieldBits(const Field& f) {
  return static_cast<std::uint16_t>(
      (f.editable ? format::kFieldEditable : 0) | (f.singleLine ? format::kFieldSingleLine : 0) |
      (f.underlined ? format::kFieldUnderlined : 0) | (f.numeric ? format::kFieldNumeric : 0) |
      (f.rightAligned ? format::kFieldRightAligned : 0) | (f.enabled ? 0 : format::kFieldDisabled));
}

void field(ByteWriter& w, const Field& f, const std::string& where) {
  if (f.maxLength == 0 || f.maxLength > format::kFieldMaxLength) {
    refuse(where, "a maximum length of " + std::to_string(f.maxLength) +
                      " bytes; a field holds 1 to " + std::to_string(format::kFieldMaxLength));
  }
  if (f.text.find('\0') != std::string::npos) {
    refuse(where, "the text holds a NUL byte; a field's text is handed out NUL-terminated");
  }
  // Counted in bytes, not characters. As maxLength is at most 32767 by now, the text cannot reach
  // the 65535 limit in text(); only the symbol still can.
  if (f.text.size() > f.maxLength) {
    refuse(where, "the text is " + std::to_string(f.text.size()) +
                      " bytes long, more than the field's maximum of " +
                      std::to_string(f.maxLength));
  }
  w.u16(f.id);
  rect(w, f.rect);
  w.u16(f.font);
  w.u16(f.maxLength);
  w.u16(fieldBits(f));
  text(w, f.symbol, where, "the symbol");
  text(w, f.text, where, "the text");
}

void list(ByteWriter& w, const List& l, const std::string& where) {
  if (l.items.size() > kMaxCount) {
    refuse(where, std::to_string(l.items.size()) + " items; a list holds at most 65535");
  }
  // The choice may equal the number of items: with three items 0 to 3 pass, and an empty list
  // takes only 0.
  if (l.choice > l.items.size()) {
    refuse(where, "the choice " + std::to_string(l.choice) + " is past the last of its " +
                      std::to_string(l.items.size()) + " items");
  }
  w.u16(l.id);
  rect(w, l.rect);
  w.u16(l.font);
  w.u16(l.frameType);
  w.u16(l.visible ? format::kListVisible : 0);
  w.u16(l.rows);
  w.u16(l.choice);
  text(w, l.symbol, where, "the symbol");
  text(w, l.title, where, "the title");
  w.u16(static_cast<std::uint16_t>(l.items.size()));
  for (std::size_t i = 0; i < l.items.size(); ++i) {
    const std::string what = "item " + std::to_string(i + 1);
    if (l.items[i].find('\0') != std::string::npos) {
      refuse(where, what + " holds a NUL byte; list items are handed out NUL-terminated");
    }
    text(w, l.items[i], where, what.c_str());
  }
}

// An item: its kind, its size (known once it is written), its body.
template <class Body>
void item(ByteWriter& w, std::uint16_t kind, const std::string& where, Body&& body) {
  w.u16(kind);
  const std::size_t sizeAt = w.size();
  w.u32(0);
  const std::size_t start = w.size();
  body();
  if (w.size() - start > std::numeric_limits<std::uint32_t>::max()) {
    refuse(where, "larger than 4 GiB");
  }
  w.patch32(sizeAt, static_cast<std::uint32_t>(w.size() - start));
}

void graphic(ByteWriter& w, const Graphic& g, const std::string& where) {
  w.u16(g.id);
  rect(w, g.rect);
  w.u16(g.font);
  w.u8(g.pattern);
  text(w, g.symbol, where, "the symbol");
  text(w, g.text, where, "the text");
}

void checkImage(const Image& i, const std::string& where) {
  if (i.width == 0 || i.height == 0 || i.width > kMaxImageSide || i.height > kMaxImageSide) {
    refuse(where, "an image of " + std::to_string(i.width) + " x " + std::to_string(i.height) +
                      " pixels; width and height are 1 to " + std::to_string(kMaxImageSide));
  }
  // The pixel bytes are stored without a length of their own, so a reader can only work it out
  // from width and height. A mismatch here would shift everything read after the image.
  if (i.bits.size() != i.byteSize()) {
    refuse(where, "the image has " + std::to_string(i.bits.size()) + " bytes, not the " +
                      std::to_string(i.byteSize()) + " of " + std::to_string(i.width) + " x " +
                      std::to_string(i.height) + " pixels");
  }
}

void image(ByteWriter& w, const Image& i, const std::string& where) {
  checkImage(i, where);
  w.u16(i.width);
  w.u16(i.height);
  w.raw(i.bits);
}

// The pictures that two or more canvases show as their own: each is stored once, as a picture
// resource, and those canvases name it. Pictures are told apart by their pixels, so that two
// files of the same picture are stored once too, and numbered from 1 in the order of the first
// canvas that shows each.
class SharedPictures {
 public:
  // room: how many resources the file's table has room for beside its others.
  SharedPictures(const ResourceFile& file, std::size_t room) {
    // Counts uses over all forms, so canvases in different forms can share a picture. A canvas
    // that names a canvas resource has no picture of its own and is passed over.
    for (const Form& f : file.forms) {
      for (const Canvas& c : f.canvases) {
        if (c.resourceId == 0) {
          const std::size_t i = indexOf(c.image);
          ++uses_[i];
        }
      }
    }
    ids_.assign(pictures_.size(), 0);
    std::uint16_t next = 1;
    // Canvases showing A, B, C, A, C give the uses 2, 1, 2: A gets ID 1, B keeps 0 and is stored
    // with its canvas, C gets ID 2. With room for one picture only, C would keep 0 as well and be
    // stored in both its canvases.
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
      if (uses_[i] < 2) {
        continue;
      }
      if (shared_.size() == room) {
        break;  // the rest are stored with each canvas: the table is full
      }
      ids_[i] = next++;
      shared_.push_back(pictures_[i]);
    }
  }

  // The ID of the picture resource that holds the canvas's picture, or 0 when it is its own.
  std::uint16_t idOf(const Image& image) const {
    const auto found = find(image);
    return found ? ids_[*found] : 0;
  }
  // The pictures stored as resources, by ID from 1.
  const std::vector<const Image*>& shared() const { return shared_; }

 private:
  // Width and height are mixed in so that equal bytes with other dimensions tend to land under
  // another hash. A collision does no harm, since find() compares the images themselves.
  static std::size_t hashOf(const Image& image) {
    const std::string_view bytes(reinterpret_cast<const char*>(image.bits.data()),
                                 image.bits.size());
    return std::hash<std::string_view>{}(bytes) ^ (std::size_t{image.width} << 16) ^ image.height;
  }

  std::optional<std::size_t> find(const Image& image) const {
    const auto candidates = byHash_.find(hashOf(image));
    if (candidates == byHash_.end()) {
      return std::nullopt;
    }
    for (const std::size_t i : candidates->second) {
      if (*pictures_[i] == image) {
        return i;
      }
    }
    return std::nullopt;
  }

  // Gives the image's index in pictures_, adding it at first sight. The address of its bytes is
  // tried first, then the hash. An address match must still pass the comparison, because the same
  // bytes could come with other dimensions.
  std::size_t indexOf(const Image& image) {
    // Canvases of one picture file share its bytes: they are found without comparing them.
    const auto known = byBytes_.find(image.bits.data());
    if (known != byBytes_.end() && *pictures_[known->second] == image) {
      return known->second;
    }
    std::optional<std::size_t> found = find(image);
    if (!found) {
      found = pictures_.size();
      byHash_[hashOf(image)].push_back(*found);
      pictures_.push_back(&image);
      uses_.push_back(0);
    }
    // Images without bytes may all have a null address, which would say nothing about which
    // picture is meant, so it is not recorded.
    if (image.bits.data() != nullptr) {
      byBytes_.emplace(image.bits.data(), *found);
    }
    return *found;
  }

  // Points into the model handed to the constructor, as shared_ does: the ResourceFile must stay
  // alive and unchanged for as long as this object is used.
  std::vector<const Image*> pictures_;  // every distinct picture, in the order first shown
  std::vector<std::size_t> uses_;       // by the canvases, for each of pictures_
  std::vector<std::uint16_t> ids_;      // the resource ID of each of pictures_, 0 for none
  // Indices into pictures_ by hashOf(); different pictures with the same hash stand in one list.
  std::unordered_map<std::size_t, std::vector<std::size_t>> byHash_;
  std::unordered_map<const std::uint8_t*, std::size_t> byBytes_;
  std::vector<const Image*> shared_;
};

// A canvas either carries its pixels, with a resource ID of 0, or names a canvas resource and must
// then have an entirely empty image. An image given beside a resource ID is refused rather than
// silently dropped.
void canvas(ByteWriter& w, const Canvas& c, const std::string& where) {
  w.u16(c.id);
  rect(w, c.rect);
  w.u16(c.resourceId);
  text(w, c.symbol, where, "the symbol");
  if (c.resourceId == 0) {
    image(w, c.image, where);
  } else if (!c.image.bits.empty() || c.image.width != 0 || c.image.height != 0) {
    refuse(where, "a canvas that shows canvas resource " + hexId(c.resourceId) +
                      " has no image of its own");
  }
}

// A canvas whose picture is one of the file's pictures (item kind 6).
void pictureCanvas(ByteWriter& w, const Canvas& c, std::uint16_t picture,
                   const std::string& where) {
  // Forms are written before the picture resources, so checking here makes a bad image fail with
  // the name of the canvas that shows it, not that of a numbered picture.
  checkImage(c.image, where);
  w.u16(c.id);
  rect(w, c.rect);
  // Stands where canvas() writes the canvas resource's ID. Only the item kind tells a reader which
  // of the two numberings the value belongs to.
  w.u16(picture);
  text(w, c.symbol, where, "the symbol");
}

// The items of one kind whose IDs need only be nonzero and unique among themselves (graphics,
// canvases). kindOf gives each object's item kind.
template <class T, class Kind, class Body>
void objects(ByteWriter& w, const std::vector<T>& all, Kind kindOf, const char* what,
             const std::string& where, Body body) {
  std::set<std::uint16_t> ids;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const T& object = all[i];
    const std::string at = where + ", " + describeItem(what, i, object.id, object.symbol);
    if (object.id == 0) {
      refuse(at, std::string("a ") + what + "'s ID must not be 0");
    }
    if (!ids.insert(object.id).second) {
      refuse(at, std::string("the form has another ") + what + " with ID " + hexId(object.id));
    }
    item(w, kindOf(object), at, [&] { body(object, at); });
  }
}

void form(ByteWriter& w, const Form& f, const SharedPictures& pictures) {
  const std::string where = describeForm(f.id, f.symbol);
  // The size of the form's fixed fields and texts, without these 4 bytes. It lets a reader find
  // the item count without knowing every field before it.
  const std::size_t fieldsSizeAt = w.size();
  w.u32(0);
  const std::size_t fieldsStart = w.size();
  rect(w, f.rect);
  w.u16(f.frameType);
  w.u16(f.modal ? format::kFormModal : 0);
  w.u16(f.staticTextFont);
  w.u16(f.fieldFont);
  text(w, f.symbol, where, "the symbol");
  text(w, f.title, where, "the title");
  w.patch32(fieldsSizeAt, static_cast<std::uint32_t>(w.size() - fieldsStart));

  const std::size_t count =
      f.controls.size() + f.fields.size() + f.lists.size() + f.graphics.size() + f.canvases.size();
  if (f.controls.size() > kMaxCount) {
    refuse(where, std::to_string(f.controls.size()) + " controls; a form holds at most 65535");
  }
  // All five kinds share one 16-bit count, so the sum has to fit too: 40000 controls and 30000
  // fields are refused, though each number would fit alone.
  if (count > kMaxCount) {
    refuse(where, std::to_string(count) + " objects; a form holds at most 65535");
  }
  w.u16(static_cast<std::uint16_t>(count));
  // Controls, fields and lists share one range of IDs. This set is complete before the fields are
  // checked, and fieldIds before the lists, so each clash is found by the later kind and reported
  // with the kind it clashes with.
  std::set<std::uint16_t> ids;
  for (std::size_t i = 0; i < f.controls.size(); ++i) {
    const Control& c = f.controls[i];
    const std::string at = where + ", " + describeControl(i, c.id, c.symbol);
    if (c.id == 0) {
      refuse(at, "a control's ID must not be 0");
    }
    if (!ids.insert(c.id).second) {
      refuse(at, "the form has another control with ID " + hexId(c.id));
    }
    item(w, format::kItemControl, at, [&] { control(w, c, at); });
  }
  std::set<std::uint16_t> fieldIds;
  for (std::size_t i = 0; i < f.fields.size(); ++i) {
    const Field& fld = f.fields[i];
    const std::string at = where + ", " + describeField(i, fld.id, fld.symbol);
    if (fld.id == 0) {
      refuse(at, "a field's ID must not be 0");
    }
    if (!fieldIds.insert(fld.id).second) {
      refuse(at, "the form has another field with ID " + hexId(fld.id));
    }
    if (ids.contains(fld.id)) {
      refuse(at, "the form has a control with the same ID " + hexId(fld.id));
    }
    item(w, format::kItemField, at, [&] { field(w, fld, at); });
  }
  std::set<std::uint16_t> listIds;
  for (std::size_t i = 0; i < f.lists.size(); ++i) {
    const List& l = f.lists[i];
    const std::string at = where + ", " + describeList(i, l.id, l.symbol);
    if (l.id == 0) {
      refuse(at, "a list's ID must not be 0");
    }
    if (!listIds.insert(l.id).second) {
      refuse(at, "the form has another list with ID " + hexId(l.id));
    }
    if (ids.contains(l.id)) {
      refuse(at, "the form has a control with the same ID " + hexId(l.id));
    }
    if (fieldIds.contains(l.id)) {
      refuse(at, "the form has a field with the same ID " + hexId(l.id));
    }
    item(w, format::kItemList, at, [&] { list(w, l, at); });
  }
  objects(
      w, f.graphics, [](const Graphic&) { return format::kItemGraphic; }, "graphic", where,
      [&](const Graphic& g, const std::string& at) { graphic(w, g, at); });
  // Asked once for the item's kind and again for its body. Both must get the same answer, or the
  // body would not match its kind; they do, as the pictures no longer change. 0 leads to canvas(),
  // for a picture of its own as for a canvas resource.
  const auto pictureOf = [&](const Canvas& c) {
    return c.resourceId == 0 ? pictures.idOf(c.image) : std::uint16_t{0};
  };
  objects(
      w, f.canvases,
      [&](const Canvas& c) {
        return pictureOf(c) != 0 ? format::kItemPictureCanvas : format::kItemCanvas;
      },
      "canvas", where,
      [&](const Canvas& c, const std::string& at) {
        if (const std::uint16_t picture = pictureOf(c); picture != 0) {
          pictureCanvas(w, c, picture, at);
        } else {
          canvas(w, c, at);
        }
      });
}

void stringTable(ByteWriter& w, const StringTable& t) {
  const std::string where = describeStringTable(t.id, t.symbol);
  text(w, t.symbol, where, "the symbol");
  if (t.strings.size() > kMaxCount) {
    refuse(where, std::to_string(t.strings.size()) + " strings; a table holds at most 65535");
  }
  w.u16(static_cast<std::uint16_t>(t.strings.size()));
  // Strings are numbered from 1 in error messages. They are not searched for NUL bytes as list
  // items are; the stored length alone marks where each ends.
  for (std::size_t i = 0; i < t.strings.size(); ++i) {
    text(w, t.strings[i], where, ("string " + std::to_string(i + 1)).c_str());
  }
}

// Keeps its own copy of the pixels even when a form's canvas shows the same picture, since
// SharedPictures looks only at the canvases of forms.
void canvasResource(ByteWriter& w, const CanvasResource& c) {
  const std::string where = describeCanvasResource(c.id, c.symbol);
  text(w, c.symbol, where, "the symbol");
  image(w, c.image, where);
}

template <class T>
void checkIds(const std::vector<T>& items, const char* what) {
  std::set<std::uint16_t> ids;
  for (const T& item : items) {
    if (item.id == 0) {
      throw FormatError(std::string("a ") + what + "'s ID must not be 0 ('" + item.symbol + "')");
    }
    if (!ids.insert(item.id).second) {
      throw FormatError(std::string("two ") + what + "s have the ID " + hexId(item.id));
    }
  }
}

}  // namespace

std::vector<std::uint8_t> encode(const ResourceFile& file) {
  checkIds(file.forms, "form");
  checkIds(file.stringTables, "string table");
  checkIds(file.canvasResources, "canvas resource");
  const std::size_t others =
      file.forms.size() + file.stringTables.size() + file.canvasResources.size();
  // Shared pictures take table entries too, so they get only what the others leave: with 65530
  // other resources, at most 5 are shared. When the others alone exceed the limit the room is 0,
  // which avoids an unsigned wrap, and the count check below refuses the file.
  const SharedPictures pictures(file, others < kMaxCount ? kMaxCount - others : 0);
  const std::size_t count = others + pictures.shared().size();
  if (count > kMaxCount) {
    throw FormatError(std::to_string(count) + " resources; a file holds at most 65535");
  }

  ByteWriter w;
  w.raw(format::kMagic);
  w.u16(format::kMajor);
  w.u16(format::kMinor);
  w.u32(0);  // the block's size, patched below
  w.u16(static_cast<std::uint16_t>(format::kHeaderSize));
  w.u16(static_cast<std::uint16_t>(count));
  w.u32(0);  // the checksum, patched last
  // Zeros hold the table's place because offsets and sizes are not known yet. With three resources
  // the table runs from byte 20 to 56, and the first body starts at 56.
  const std::size_t table = w.size();
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t b = 0; b < format::kEntrySize; ++b) {
      w.u8(0);
    }
  }

  // Every resource's body follows the table, in table order.
  std::size_t entry = table;
  // Appends one body and fills the next table entry, so it must run exactly count times or the
  // table would keep empty entries or run into the bodies. Offsets count from the start of the
  // block, since the writer starts empty.
  const auto put = [&](std::uint16_t kind, std::uint16_t id, auto&& body) {
    const std::size_t start = w.size();
    body();
    const std::size_t size = w.size() - start;
    // Checked before the casts below, so that offset and size fit 32 bits. The margin leaves room
    // for the 16-byte trailer of a block appended to a program.
    if (w.size() > std::numeric_limits<std::uint32_t>::max() - format::kTrailerSize) {
      throw FormatError("the resource file would be larger than 4 GiB");
    }
    auto& b = w.bytes();
    // Kind and ID go in low byte first: ID 0x8002 is stored as 02 80.
    b[entry] = static_cast<std::uint8_t>(kind);
    b[entry + 1] = static_cast<std::uint8_t>(kind >> 8);
    b[entry + 2] = static_cast<std::uint8_t>(id);
    b[entry + 3] = static_cast<std::uint8_t>(id >> 8);
    w.patch32(entry + 4, static_cast<std::uint32_t>(start));
    w.patch32(entry + 8, static_cast<std::uint32_t>(size));
    entry += format::kEntrySize;
  };
  for (const Form& f : file.forms) {
    put(format::kKindForm, f.id, [&] { form(w, f, pictures); });
  }
  for (const StringTable& t : file.stringTables) {
    put(format::kKindStringTable, t.id, [&] { stringTable(w, t); });
  }
  for (const CanvasResource& c : file.canvasResources) {
    put(format::kKindCanvas, c.id, [&] { canvasResource(w, c); });
  }
  // The IDs must match those SharedPictures gave out, because the forms already written refer to
  // them: the picture at index 0 has ID 1.
  for (std::size_t i = 0; i < pictures.shared().size(); ++i) {
    put(format::kKindPicture, static_cast<std::uint16_t>(i + 1), [&] {
      image(w, *pictures.shared()[i], describePicture(static_cast<std::uint16_t>(i + 1)));
    });
  }
  // Byte 8 follows the 4 of the magic and the two version words. The size covers header, table and
  // bodies; a model with no resources gives 20.
  w.patch32(8, static_cast<std::uint32_t>(w.size()));
  // Computed when all else is final and the checksum field still holds 0. Any byte changed between
  // this and the return would not be reflected in it.
  w.patch32(format::kChecksumAt, blockChecksum(w.bytes()));
  // bytes() gives a reference to the writer's own buffer, so without the move the whole block
  // would be copied. The writer is not used again.
  return std::move(w.bytes());
}

}  // namespace scribant::rsc
