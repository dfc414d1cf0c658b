// Resource blocks put together byte by byte from the layout in docs/resource-format.md, without
// the encoder: to check the encoder against the layout, and to make files the encoder never
// writes (newer minor versions, damage).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scribant/rsc/model.h"

namespace rsc_test {

using Bytes = std::vector<std::uint8_t>;

class Out {
 public:
  Out& u8(std::uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  Out& u16(std::uint16_t v) {
    return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8));
  }
  Out& s16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
  Out& u32(std::uint32_t v) {
    return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16));
  }
  Out& text(const std::string& s) {
    u16(static_cast<std::uint16_t>(s.size()));
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
  }
  Out& raw(const Bytes& b) {
    b_.insert(b_.end(), b.begin(), b.end());
    return *this;
  }
  Out& rect(const scribant::rsc::Rect& r) { return s16(r.x).s16(r.y).s16(r.width).s16(r.height); }
  Bytes bytes() const { return b_; }

 private:
  Bytes b_;
};

inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) {
    b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
  }
}
inline void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b.at(at) = static_cast<std::uint8_t>(v);
  b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

struct Resource {
  std::uint16_t kind;
  std::uint16_t id;
  Bytes body;
};

// Whether a block of this version carries a checksum (from 1.2 on).
inline bool checksummed(std::uint16_t major, std::uint16_t minor) {
  return major == 1 && minor >= 2;
}

// The checksum a block of 1.2 or later carries, computed here with zlib's crc32 itself: of
// every byte but the four at 16 that hold it.
inline std::uint32_t checksumOf(const Bytes& b) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, b.data(), 16);
  crc = crc32(crc, b.data() + 20, static_cast<uInt>(b.size() - 20));
  return static_cast<std::uint32_t>(crc);
}

// Puts the right checksum into a block of 1.2 or later, after its bytes were changed.
inline void seal(Bytes& b) {
  put32(b, 16, checksumOf(b));
}

// Header (from 1.2 on with the checksum, then headerExtra), table, then the bodies in table
// order. A block of 1.2 or later is sealed with its checksum.
inline Bytes block(std::uint16_t major, std::uint16_t minor, const std::vector<Resource>& resources,
                   const Bytes& headerExtra = {}) {
  const bool checked = checksummed(major, minor);
  const std::size_t headerSize = (checked ? 20 : 16) + headerExtra.size();
  Out o;
  o.u8('L').u8('R').u8('S').u8('C').u16(major).u16(minor).u32(0);
  o.u16(static_cast<std::uint16_t>(headerSize)).u16(static_cast<std::uint16_t>(resources.size()));
  if (checked) {
    o.u32(0);
  }
  o.raw(headerExtra);
  std::size_t offset = headerSize + 12 * resources.size();
  for (const Resource& r : resources) {
    o.u16(r.kind).u16(r.id).u32(static_cast<std::uint32_t>(offset));
    o.u32(static_cast<std::uint32_t>(r.body.size()));
    offset += r.body.size();
  }
  for (const Resource& r : resources) {
    o.raw(r.body);
  }
  Bytes b = o.bytes();
  put32(b, 8, static_cast<std::uint32_t>(b.size()));
  if (checked) {
    seal(b);
  }
  return b;
}

// A form's fields as version 1.0 stores them (1.1 adds none), with extra bytes after them.
inline Bytes formFields(const scribant::rsc::Form& f, const Bytes& extra = {}) {
  Out o;
  o.rect(f.rect).u16(f.frameType).u16(f.modal ? 1 : 0).u16(f.staticTextFont).u16(f.fieldFont);
  o.text(f.symbol).text(f.title).raw(extra);
  return o.bytes();
}

inline Bytes controlBody(const scribant::rsc::Control& c, const Bytes& extra = {}) {
  Out o;
  o.u16(c.id).u16(static_cast<std::uint16_t>(c.kind)).rect(c.rect).u16(c.font).u16(c.group);
  o.u16(static_cast<std::uint16_t>((c.enabled ? 1 : 0) | (c.visible ? 2 : 0)));
  o.u16(c.frameType).u16(c.frameDiam).s16(c.value).s16(c.minValue).s16(c.maxValue);
  o.u8(c.textJust).text(c.symbol).text(c.label).raw(extra);
  return o.bytes();
}

inline Bytes fieldBody(const scribant::rsc::Field& f, const Bytes& extra = {}) {
  Out o;
  o.u16(f.id).rect(f.rect).u16(f.font).u16(f.maxLength);
  o.u16(static_cast<std::uint16_t>((f.editable ? 0x01 : 0) | (f.singleLine ? 0x02 : 0) |
                                   (f.underlined ? 0x04 : 0) | (f.numeric ? 0x08 : 0) |
                                   (f.rightAligned ? 0x10 : 0) | (f.enabled ? 0 : 0x80)));
  o.text(f.symbol).text(f.text).raw(extra);
  return o.bytes();
}

inline Bytes listBody(const scribant::rsc::List& l, const Bytes& extra = {}) {
  Out o;
  o.u16(l.id).rect(l.rect).u16(l.font).u16(l.frameType).u16(l.visible ? 1 : 0);
  o.u16(l.rows).u16(l.choice).text(l.symbol).text(l.title);
  o.u16(static_cast<std::uint16_t>(l.items.size()));
  for (const auto& item : l.items) {
    o.text(item);
  }
  o.raw(extra);
  return o.bytes();
}

inline Bytes graphicBody(const scribant::rsc::Graphic& g, const Bytes& extra = {}) {
  Out o;
  o.u16(g.id).rect(g.rect).u16(g.font).u8(g.pattern).text(g.symbol).text(g.text).raw(extra);
  return o.bytes();
}

inline Bytes imageBytes(const scribant::rsc::Image& i) {
  Out o;
  o.u16(i.width).u16(i.height).raw(Bytes(i.bits.begin(), i.bits.end()));
  return o.bytes();
}

inline Bytes canvasBody(const scribant::rsc::Canvas& c, const Bytes& extra = {}) {
  Out o;
  o.u16(c.id).rect(c.rect).u16(c.resourceId).text(c.symbol);
  if (c.resourceId == 0) {
    o.raw(imageBytes(c.image));
  }
  o.raw(extra);
  return o.bytes();
}

// A canvas that shows one of the file's pictures (form item kind 6, since 1.2).
inline Bytes pictureCanvasBody(const scribant::rsc::Canvas& c, std::uint16_t picture,
                               const Bytes& extra = {}) {
  Out o;
  o.u16(c.id).rect(c.rect).u16(picture).text(c.symbol).raw(extra);
  return o.bytes();
}

inline Bytes canvasResourceBody(const scribant::rsc::CanvasResource& c, const Bytes& extra = {}) {
  Out o;
  o.text(c.symbol).raw(imageBytes(c.image)).raw(extra);
  return o.bytes();
}

struct Item {
  std::uint16_t kind;
  Bytes body;
};

inline Bytes formBody(const Bytes& fields, const std::vector<Item>& items,
                      const Bytes& extra = {}) {
  Out o;
  o.u32(static_cast<std::uint32_t>(fields.size())).raw(fields);
  o.u16(static_cast<std::uint16_t>(items.size()));
  for (const Item& i : items) {
    o.u16(i.kind).u32(static_cast<std::uint32_t>(i.body.size())).raw(i.body);
  }
  o.raw(extra);
  return o.bytes();
}

inline Bytes formBody(const scribant::rsc::Form& f) {
  std::vector<Item> items;
  for (const auto& c : f.controls) {
    items.push_back({1, controlBody(c)});
  }
  for (const auto& fld : f.fields) {
    items.push_back({2, fieldBody(fld)});
  }
  for (const auto& l : f.lists) {
    items.push_back({3, listBody(l)});
  }
  for (const auto& g : f.graphics) {
    items.push_back({4, graphicBody(g)});
  }
  for (const auto& c : f.canvases) {
    items.push_back({5, canvasBody(c)});
  }
  return formBody(formFields(f), items);
}

inline Bytes stringTableBody(const scribant::rsc::StringTable& t, const Bytes& extra = {}) {
  Out o;
  o.text(t.symbol).u16(static_cast<std::uint16_t>(t.strings.size()));
  for (const auto& s : t.strings) {
    o.text(s);
  }
  o.raw(extra);
  return o.bytes();
}

// Every resource of a file, in the order the encoder writes them.
inline std::vector<Resource> resourcesOf(const scribant::rsc::ResourceFile& file) {
  std::vector<Resource> resources;
  for (const auto& f : file.forms) {
    resources.push_back({1, f.id, formBody(f)});
  }
  for (const auto& t : file.stringTables) {
    resources.push_back({2, t.id, stringTableBody(t)});
  }
  for (const auto& c : file.canvasResources) {
    resources.push_back({3, c.id, canvasResourceBody(c)});
  }
  return resources;
}

}  // namespace rsc_test
