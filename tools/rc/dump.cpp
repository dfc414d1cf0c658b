/*
 * Turns the model of a resource file back into text in the resource language. dumpText writes #
 * lines about the block and then calls dumpSource, which walks the forms, the string tables and
 * the canvas resources in that order; helpers append each part of a form to the one output string.
 * Many attributes are written only when they differ from a default, so a missing line stands for
 * that default. One Pictures object serves the whole walk, and because it remembers the names it
 * has given, the names depend on the order of the walk.
 */
#include "tools/rc/dump.h"

#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "scribant/rsc/names.h"
#include "tools/rc/language.h"

namespace rc {

namespace {

namespace rsc = scribant::rsc;

// Works byte by byte: anything outside printable ASCII becomes \x and two hex digits, so the UTF-8
// text "é" comes out as \xC3\xA9 and the output stays plain ASCII.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    // Plain char may be signed; without the cast a byte such as 0xC3 would be negative, and would
    // print as more than two hex digits.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u >= 0x7F) {
      // Holds the four characters of an escape such as \xC3 and the closing null, with room to
      // spare.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", u);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A symbol that is not a valid one is shown quoted, so that the reader sees exactly what it is
// (the compiler refuses it).
std::string symbol(const std::string& s) {
  return symbolFault(s) ? quoted(s) : s;
}

// The last two numbers are a width and a height, not the right and bottom edges.
std::string rect(const rsc::Rect& r) {
  return "rect " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) +
         " " + std::to_string(r.height);
}

// Appends one control to out. The lines left out are those whose value equals a default, so the
// tests below must agree with the defaults that a reader of this text assumes.
void control(std::string& out, const rsc::Control& c) {
  const std::string kind = nameOf(controlKindWords(), static_cast<std::uint16_t>(c.kind));
  out += "  " + kind + " " + symbol(c.symbol) + " " + rsc::hexId(c.id) + " {\n";
  const auto line = [&](const std::string& s) { out += "    " + s + "\n"; };
  if (!c.label.empty()) {
    line("label " + quoted(c.label));
  }
  line(rect(c.rect));
  if (c.font != 0) {
    line("font " + nameOf(fontWords(), c.font));
  }
  if (c.group != 0) {
    line("group " + std::to_string(c.group));
  }
  // The default frame depends on the kind of control, so the comparison is with that kind's
  // default rather than with zero.
  if (c.frameType != rsc::defaultFrameType(c.kind)) {
    line("frame " + nameOf(frameWords(), c.frameType));
  }
  // The default diameter follows from the frame the control really has, not from the usual frame
  // of its kind: a changed frame with that frame's own default diameter gets a frame line but no
  // diameter line.
  if (c.frameDiam != rsc::defaultFrameDiam(c.frameType)) {
    line("diameter " + std::to_string(c.frameDiam));
  }
  if (c.value != 0) {
    line("value " + std::to_string(c.value));
  }
  if (c.minValue != 0) {
    line("min " + std::to_string(c.minValue));
  }
  if (c.maxValue != 0) {
    line("max " + std::to_string(c.maxValue));
  }
  if (c.textJust != 0) {
    line("justify " + nameOf(justifyWords(), c.textJust));
  }
  if (!c.enabled) {
    line("disabled");
  }
  if (!c.visible) {
    line("hidden");
  }
  out += "  }\n";
}

// formFieldFont is the font the enclosing form gives its fields, needed here to tell whether this
// field departs from it.
void field(std::string& out, const rsc::Field& f, std::uint16_t formFieldFont) {
  out += "  field " + symbol(f.symbol) + " " + rsc::hexId(f.id) + " {\n";
  const auto line = [&](const std::string& s) { out += "    " + s + "\n"; };
  line(rect(f.rect));
  // Compared with the form's font, not with 0: in a form whose field font is 3, a field with font
  // 3 gets no line, while one with font 0 must name it.
  if (f.font != formFieldFont) {
    line("font " + nameOf(fontWords(), f.font));
  }
  // Written even when it is 0, unlike the max line of a control.
  line("max " + std::to_string(f.maxLength));
  if (!f.text.empty()) {
    line("text " + quoted(f.text));
  }
  // Collects the flags that are set, separated by single spaces, so that they share one line, such
  // as "readonly numeric"; with none set the line is dropped.
  std::string bits;
  const auto bit = [&](bool on, const char* word) {
    if (on) {
      bits += bits.empty() ? word : std::string(" ") + word;
    }
  };
  bit(!f.editable, "readonly");
  bit(f.singleLine, "singleline");
  bit(f.underlined, "underlined");
  bit(f.numeric, "numeric");
  bit(f.rightAligned, "justify right");
  bit(!f.enabled, "disabled");
  if (!bits.empty()) {
    line(bits);
  }
  out += "  }\n";
}

void list(std::string& out, const rsc::List& l) {
  out += "  list " + symbol(l.symbol) + " " + rsc::hexId(l.id) + " {\n";
  const auto line = [&](const std::string& s) { out += "    " + s + "\n"; };
  line(rect(l.rect));
  if (!l.title.empty()) {
    line("title " + quoted(l.title));
  }
  if (l.font != 0) {
    line("font " + nameOf(fontWords(), l.font));
  }
  // A list has one fixed default frame, the rectangle, where a control's default varies with its
  // kind.
  if (l.frameType != static_cast<std::uint16_t>(rsc::FrameType::Rectangle)) {
    line("frame " + nameOf(frameWords(), l.frameType));
  }
  if (l.rows != 0) {
    line("rows " + std::to_string(l.rows));
  }
  if (l.choice != 0) {
    line("choice " + std::to_string(l.choice));
  }
  if (!l.visible) {
    line("hidden");
  }
  // Short lists of items on one line, longer ones an item a line.
  std::string items = "items";
  for (const std::string& item : l.items) {
    items += " " + quoted(item);
  }
  // The length counts the word "items", the quotes and the escapes, but not the indent of four:
  // items "Red" and "Green" make 5 + 6 + 8 = 19 characters and stay on one line. An empty list
  // gives the bare word "items".
  if (items.size() <= 72) {
    line(items);
  } else {
    line("items");
    for (const std::string& item : l.items) {
      line("  " + quoted(item));
    }
  }
  out += "  }\n";
}

// Names the pictures' files: from the symbol when it is a valid one (so that no name taken from
// the file can lead elsewhere than into the directory they go to), otherwise from the IDs; a
// name is never given twice. A picture that canvases share (one the file stores once) is
// written once, and every canvas that shows it names that file.
class Pictures {
 public:
  explicit Pictures(const ImageWriter& writer) : writer_(writer) {}

  // The `image` line of a picture.
  std::string line(const rsc::Image& image, const std::string& symbol, const std::string& ids) {
    const auto known = lines_.find(image.bits.data());
    // The address of the bytes finds the candidate, and the comparison confirms it, so that an
    // image at the same address that differs in some other way gets a line and a file name of its
    // own.
    if (known != lines_.end() && known->second.first == image) {
      return known->second.second;
    }
    std::string text = newLine(image, symbol, ids);
    // Images without bytes all have the same null address, so they are not remembered; each one
    // gets a new name.
    if (image.bits.data() != nullptr) {
      lines_[image.bits.data()] = {image, text};
    }
    return text;
  }

 private:
  std::string newLine(const rsc::Image& image, const std::string& symbol, const std::string& ids) {
    std::string base = symbolFault(symbol) ? ids : symbol;
    std::string name = base + ".png";
    // The insert both tests the name and reserves it. Three pictures with the symbol "logo" become
    // logo.png, logo-2.png and logo-3.png. A name stays reserved even when no file gets written.
    for (int n = 2; !names_.insert(name).second; ++n) {
      name = base + "-" + std::to_string(n) + ".png";
    }
    const std::string size =
        std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels";
    if (writer_) {
      // The line quotes the path the writer returns, which need not be the name it was offered.
      // When it returns nothing, the line below gives the name alone.
      if (const auto path = writer_(image, name)) {
        return "image " + quoted(*path) + "  # " + size;
      }
    }
    return "image " + quoted(name) + "  # " + size + ", not written (--images DIR writes it)";
  }

  // Held by reference, so the writer must outlive this object; in dumpSource it is a parameter of
  // the function that owns the object.
  const ImageWriter& writer_;
  std::set<std::string> names_;
  // The line of each picture written, by the bytes it holds.
  std::map<const std::uint8_t*, std::pair<rsc::Image, std::string>> lines_;
};

void graphic(std::string& out, const rsc::Graphic& g) {
  out += "  graphic " + symbol(g.symbol) + " " + rsc::hexId(g.id) + " {\n";
  const auto line = [&](const std::string& s) { out += "    " + s + "\n"; };
  line(rect(g.rect));
  // Written even when the text is empty.
  line("text " + quoted(g.text));
  if (g.font != 0) {
    line("font " + nameOf(fontWords(), g.font));
  }
  if (g.pattern != rsc::kPatternSolid) {
    line("pattern " + nameOf(patternWords(), g.pattern));
  }
  out += "  }\n";
}

void canvas(std::string& out, const rsc::Form& f, const rsc::Canvas& c, Pictures& pictures) {
  out += "  canvas " + symbol(c.symbol) + " " + rsc::hexId(c.id) + " {\n";
  const auto line = [&](const std::string& s) { out += "    " + s + "\n"; };
  line(rect(c.rect));
  // A nonzero resource ID means the canvas refers to a picture held elsewhere, so only the ID is
  // written and no file name is used up. Otherwise the canvas carries its own image.
  if (c.resourceId != 0) {
    line("resource " + rsc::hexId(c.resourceId));
  } else {
    // The fallback name holds the form's ID as well as the canvas's, so canvases with equal IDs in
    // different forms still get names that tell them apart.
    line(pictures.line(c.image, c.symbol,
                       "form-" + rsc::hexId(f.id) + "-canvas-" + rsc::hexId(c.id)));
  }
  out += "  }\n";
}

// Makes the plural by adding an "s", also for zero ("0 forms", "1 form"), so what must be a phrase
// that takes one at its end.
std::string count(std::size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

std::string dumpSource(const rsc::ResourceFile& file, const ImageWriter& images) {
  std::string out;
  // Shared by the canvases of all forms and by the canvas resources below, which keeps names
  // unique across the whole dump and lets a picture met again reuse its first line.
  Pictures pictures(images);
  for (const rsc::Form& f : file.forms) {
    // Puts a blank line between blocks but none before the first, whichever kind of block that is.
    out += out.empty() ? "" : "\n";
    out += "form " + symbol(f.symbol) + " " + rsc::hexId(f.id) + " {\n";
    out += "  " + rect(f.rect) + "\n";
    if (!f.title.empty()) {
      out += "  title " + quoted(f.title) + "\n";
    }
    // The form's frame is written whatever its value, with no default left out.
    out += "  frame " + nameOf(frameWords(), f.frameType) + "\n";
    if (f.modal) {
      out += "  modal\n";
    }
    if (f.staticTextFont != 0) {
      out += "  textfont " + nameOf(fontWords(), f.staticTextFont) + "\n";
    }
    if (f.fieldFont != 0) {
      out += "  fieldfont " + nameOf(fontWords(), f.fieldFont) + "\n";
    }
    for (const rsc::Control& c : f.controls) {
      control(out, c);
    }
    for (const rsc::Field& fld : f.fields) {
      // Passes on the font that the fieldfont line stands for, so that a field repeats no font it
      // gets from the form.
      field(out, fld, f.fieldFont);
    }
    for (const rsc::List& l : f.lists) {
      list(out, l);
    }
    for (const rsc::Graphic& g : f.graphics) {
      graphic(out, g);
    }
    for (const rsc::Canvas& c : f.canvases) {
      canvas(out, f, c, pictures);
    }
    out += "}\n";
  }
  for (const rsc::StringTable& t : file.stringTables) {
    out += out.empty() ? "" : "\n";
    out += "strings " + symbol(t.symbol) + " " + rsc::hexId(t.id) + " {\n";
    for (const std::string& s : t.strings) {
      out += "  " + quoted(s) + "\n";
    }
    out += "}\n";
  }
  for (const rsc::CanvasResource& c : file.canvasResources) {
    out += out.empty() ? "" : "\n";
    out += "canvas " + symbol(c.symbol) + " " + rsc::hexId(c.id) + " {\n";
    out += "  " + pictures.line(c.image, c.symbol, "canvas-" + rsc::hexId(c.id)) + "\n";
    out += "}\n";
  }
  return out;
}

// Puts the facts about the block, which the model itself does not hold, in # lines ahead of the
// source.
std::string dumpText(const rsc::ResourceFile& file, const rsc::BlockInfo& block,
                     const ImageWriter& images) {
  std::string out = "# resource file version " + std::to_string(block.major) + "." +
                    std::to_string(block.minor) + ", " + std::to_string(block.size) + " bytes";
  out += block.appended ? ", appended to a program at offset " + std::to_string(block.offset)
                        : std::string(", plain");
  // The checksum is optional, and its absence is stated in words rather than shown as a zero
  // value.
  out += block.checksum ? ", checksum " + rsc::hexChecksum(*block.checksum) + " (checked)"
                        : std::string(", no checksum (before version 1.2)");
  out += "\n# " + count(file.forms.size(), "form") + ", " +
         count(file.stringTables.size(), "string table") + ", " +
         count(file.canvasResources.size(), "canvas resource");
  if (block.pictures != 0) {
    out += "; " + count(block.pictures, "picture") + " stored once for the canvases that share " +
           (block.pictures == 1 ? "it" : "them");
  }
  if (block.skipped != 0) {
    out += "; " + std::to_string(block.skipped) +
           " resources or items of kinds unknown to this reader skipped";
  }
  out += "\n\n";
  // dumpSource builds its own string, which starts empty, so it adds no blank line before its
  // first block; the one after the header comes from the two newlines above.
  return out + dumpSource(file, images);
}

}  // namespace rc
