/*
 * Turns the text of a resource source into the resource objects and the list of symbols with their
 * IDs. compile() splits the text into tokens and hands them to a recursive-descent parser, which
 * reads for each resource or object a symbol, an ID and a braced block. Faults collect in one
 * error list shared with the tokenizer, and parsing goes on after them so that one run reports
 * many. A fault that leaves the position unclear throws Resync, caught by the nearest block or by
 * the top-level loop, which skips to its next keyword. Canvases that refer to canvas resources are
 * settled after the last token, since the resource may stand later in the source.
 */
#include "tools/rc/compiler.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <span>

#include "scribant/rsc/format.h"
#include "scribant/rsc/names.h"
#include "tools/rc/language.h"
#include "tools/rc/lexer.h"

namespace rc {

namespace {

namespace rsc = scribant::rsc;

using Keywords = std::span<const std::string_view>;

// 65535, the bound shared by the resources of a file, the objects of a form, the items of a list,
// the strings of a table and the bytes of a text.
constexpr std::size_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

// Thrown after a fault that leaves the parser out of step: the block being read skips ahead to
// its next keyword.
struct Resync {};

// -?(0x[hex]+|[decimal]+); nothing when the text is not a number. Values beyond any field's
// range come back as such (capped) and are refused by the range check.
std::optional<std::int64_t> parseNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  // Needs a digit after the prefix: a bare "0x" stays decimal and is refused at its 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  // The cap keeps the arithmetic from overflowing on long digit strings: 2^40 times 16 plus 15 is
  // still far below the limit of 64 bits. It also lies outside every Range defined below, so a
  // capped value cannot pass for a valid one.
  constexpr std::int64_t kHuge = std::int64_t{1} << 40;
  std::int64_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    }
    if (digit < 0) {
      return std::nullopt;
    }
    // For "-0x1F" the sign and prefix are gone by now: '1' gives 1, 'F' gives 1 * 16 + 15 = 31,
    // and the result is -31.
    value = std::min(kHuge, value * base + digit);
  }
  return negative ? -value : value;
}

// Judges by the first character alone, so "12ab" and "-x" count as numbers here and are then
// reported as bad numbers rather than as unknown words.
bool looksNumeric(const Token& t) {
  return t.kind == Token::Kind::Atom && !t.text.empty() &&
         ((t.text[0] >= '0' && t.text[0] <= '9') || t.text[0] == '-');
}

// The kind is tested as well as the text, so a quoted "form" is not mistaken for the keyword.
bool isWord(const Token& t, std::string_view word) {
  return t.kind == Token::Kind::Atom && t.text == word;
}

bool isOneOf(const Token& t, Keywords words) {
  return t.kind == Token::Kind::Atom &&
         std::find(words.begin(), words.end(), t.text) != words.end();
}

// Both ends belong to the range.
struct Range {
  std::int64_t low, high;
};
constexpr Range kU16{0, 0xFFFF};
constexpr Range kS16{-0x8000, 0x7FFF};
constexpr Range kU8{0, 0xFF};
constexpr Range kRows{1, 0xFFFF};
constexpr Range kMaxLength{1, rsc::format::kFieldMaxLength};

// These tables decide what a block accepts and also where reading resumes after a fault. A keyword
// handled in a block's callback has to be listed in its table too, or block() refuses it before
// the callback sees it.
constexpr std::string_view kTopLevel[] = {"form", "strings", "canvas"};
constexpr std::string_view kFormKeywords[] = {
    "rect",       "title",    "frame",        "modal", "textfont", "fieldfont", "button",
    "pushbutton", "checkbox", "repeatbutton", "field", "list",     "graphic",   "canvas"};
constexpr std::string_view kControlKeywords[] = {"label", "rect",     "font",     "group",
                                                 "frame", "diameter", "value",    "min",
                                                 "max",   "justify",  "disabled", "hidden"};
constexpr std::string_view kFieldKeywords[] = {"rect",     "font",       "max",        "text",
                                               "readonly", "singleline", "underlined", "numeric",
                                               "justify",  "disabled"};
constexpr std::string_view kListKeywords[] = {"rect", "title",  "font",  "frame",
                                              "rows", "choice", "items", "hidden"};
constexpr std::string_view kGraphicKeywords[] = {"rect", "text", "font", "pattern"};
constexpr std::string_view kCanvasKeywords[] = {"rect", "image", "resource"};
constexpr std::string_view kCanvasResourceKeywords[] = {"image"};
// Keywords that begin something an object of a form cannot hold: one there means its '}' is
// missing.
constexpr std::string_view kAfterControl[] = {"button", "pushbutton", "checkbox", "repeatbutton",
                                              "field",  "list",       "graphic",  "canvas",
                                              "form",   "strings"};

// Reads the tokens once, front to back, and fills the Compiled it was given. The token list has to
// end with an End token: peek() does no bounds check and relies on next() stopping there.
class Parser {
 public:
  Parser(std::vector<Token> tokens, Compiled& out, ErrorList& errors, const ImageReader& images)
      : tokens_(std::move(tokens)), out_(out), errors_(errors), images_(images) {}

  void run() {
    while (peek().kind != Token::Kind::End) {
      // Consumed before it is judged, so the loop moves on even when the token is at fault.
      const Token t = next();
      try {
        if (isWord(t, "form")) {
          form(t);
        } else if (isWord(t, "strings")) {
          strings();
        } else if (isWord(t, "canvas")) {
          canvasResource(t);
        } else if (t.kind == Token::Kind::Close) {
          error(t.at, "'}' without a matching '{'");
        } else {
          fail(t.at, "expected 'form', 'strings' or 'canvas', found " + describe(t));
        }
      } catch (const Resync&) {
        // A fault in a resource's symbol or ID lands here with its braces still ahead; skipTo()
        // passes over them as a nested block and stops at the next resource.
        skipTo(kTopLevel);
      }
    }
    if (out_.file.forms.size() + out_.file.stringTables.size() + out_.file.canvasResources.size() >
        kMaxCount) {
      error(peek().at, "more than 65535 resources in one file");
    }
    // Has to wait for the end of the loop, when every form and canvas resource of the source is in
    // place.
    resolveCanvasReferences();
  }

 private:
  struct Named {
    std::string name;  // empty when the symbol was invalid
    Location at;
  };

  // --- tokens

  const Token& peek() const { return tokens_[pos_]; }
  // Returns a copy and does not step past End, so peek() stays valid however often this is called
  // at the end of the source.
  Token next() {
    const Token& t = tokens_[pos_];
    if (t.kind != Token::Kind::End) {
      ++pos_;
    }
    return t;
  }

  // For faults after which the parser still knows where it is; reading simply goes on.
  void error(Location at, std::string message) { errors_.add({at, std::move(message)}); }
  // For an unexpected token: the caller cannot go on, and control passes to the nearest handler of
  // Resync.
  [[noreturn]] void fail(Location at, std::string message) {
    error(at, std::move(message));
    throw Resync{};
  }

  // Skips to the next of the keywords outside nested braces, to the '}' that closes the current
  // block, or to the end.
  void skipTo(Keywords keywords) {
    // Counts the braces opened on the way. In "{ rect 1 } rect" the first rect is passed at depth
    // 1 and the second, back at depth 0, ends the skip. The token that ends it is left for the
    // caller to read.
    int depth = 0;
    while (true) {
      const Token& t = peek();
      if (t.kind == Token::Kind::End || (depth == 0 && t.kind == Token::Kind::Close) ||
          (depth == 0 && isOneOf(t, keywords))) {
        return;
      }
      depth += t.kind == Token::Kind::Open ? 1 : t.kind == Token::Kind::Close ? -1 : 0;
      next();
    }
  }

  // Reads a block's properties up to its '}'. property() is given each keyword, already
  // consumed; reading resumes at the next keyword after a fault. A terminator (a keyword of an
  // enclosing level) ends the block as a missing '}' would be noticed.
  template <class Property>
  void block(const std::string& what, Keywords keywords, Keywords terminators, Property property) {
    const Token open = next();
    if (open.kind != Token::Kind::Open) {
      fail(open.at, "expected '{' to open " + what + ", found " + describe(open));
    }
    while (true) {
      const Token& t = peek();
      if (t.kind == Token::Kind::Close) {
        next();
        return;
      }
      // A keyword that belongs to both levels is read as part of this block: "canvas" inside a
      // form begins a canvas object, although it is a top-level keyword as well.
      if (t.kind == Token::Kind::End || (isOneOf(t, terminators) && !isOneOf(t, keywords))) {
        // The terminator is not consumed, so the enclosing level reads it as its own next keyword
        // and no object is lost to the missing brace.
        error(open.at, "the '{' of " + what + " is not closed (before " + describe(t) + ")");
        return;
      }
      const Token keyword = next();
      // Caught inside the loop, so a bad property costs just itself and the rest of the block is
      // still checked.
      try {
        if (keyword.kind != Token::Kind::Atom) {
          fail(keyword.at, "unexpected " + describe(keyword) + " in " + what);
        }
        if (!isOneOf(keyword, keywords)) {
          fail(keyword.at, "unknown keyword " + describe(keyword) + " in " + what);
        }
        property(keyword);
      } catch (const Resync&) {
        skipTo(keywords);
      }
    }
  }

  // Notes a property; a second one is a fault (the later value is kept, to go on checking).
  void once(std::map<std::string, Location>& seen, const Token& keyword, const std::string& what) {
    // emplace leaves an existing entry alone, so a third use is still reported against the first.
    const auto [it, inserted] = seen.emplace(keyword.text, keyword.at);
    if (!inserted) {
      error(keyword.at, "'" + keyword.text + "' is given twice in " + what + " (first at " +
                            formatLocation(it->second) + ")");
    }
  }

  // --- values

  // A number in range; nothing (the fault noted) when it is not one.
  std::optional<std::int64_t> number(const std::string& what, Range range) {
    // A reference into tokens_, which stays valid after next() because that moves the position and
    // not the tokens.
    const Token& t = peek();
    if (!looksNumeric(t)) {
      // A token that does not look like a number is left unread and throws, since it may be the
      // next keyword. A malformed or out-of-range number is consumed, and its caller goes on with
      // nothing.
      fail(t.at, "expected " + what + " (a number), found " + describe(t));
    }
    next();
    const auto value = parseNumber(t.text);
    if (!value) {
      error(t.at, "bad number " + describe(t) + " for " + what);
      return std::nullopt;
    }
    if (*value < range.low || *value > range.high) {
      error(t.at, shown(t.text) + " is out of range for " + what + " (" +
                      std::to_string(range.low) + " to " + std::to_string(range.high) + ")");
      return std::nullopt;
    }
    return value;
  }
  // 0 stands in for a value at fault; the fault is already in the error list.
  std::uint16_t u16(const std::string& what) {
    return static_cast<std::uint16_t>(number(what, kU16).value_or(0));
  }
  std::int16_t s16(const std::string& what) {
    return static_cast<std::int16_t>(number(what, kS16).value_or(0));
  }

  // A name from the words, or a number in range.
  std::uint16_t named(const std::string& what, std::span<const Word> words, Range range) {
    const Token& t = peek();
    // Tested before the words, so a value that has no name can still be given as a number.
    if (looksNumeric(t)) {
      return static_cast<std::uint16_t>(number(what, range).value_or(0));
    }
    if (t.kind != Token::Kind::Atom) {
      fail(t.at,
           "expected a " + what + " (" + listOf(words) + " or a number), found " + describe(t));
    }
    // An unknown word is consumed as a mistyped name, and 0 takes its place so that the block
    // reads on.
    next();
    if (const auto v = lookUp(words, t.text)) {
      return *v;
    }
    error(t.at, "unknown " + what + " " + describe(t) + " (" + listOf(words) + " or a number)");
    return 0;
  }

  // A resource's or control's ID: nonzero, and new among those in ids.
  std::uint16_t id(const std::string& what, std::map<std::uint16_t, Location>& ids,
                   const std::string& among) {
    // Taken before number() moves on, so that the messages point at the ID itself.
    const Location at = peek().at;
    const auto v = number("the ID of " + what, kU16);
    if (!v) {
      return 0;
    }
    const auto value = static_cast<std::uint16_t>(*v);
    if (value == 0) {
      // 0 is returned for any fault in the ID and is not entered in ids. Later checks can
      // therefore treat 0 as "already reported".
      error(at, "the ID of " + what + " must not be 0");
      return 0;
    }
    // A duplicate keeps the first location in the map, but its value is still returned so that the
    // object can be read to its end.
    const auto [it, inserted] = ids.emplace(value, at);
    if (!inserted) {
      error(at, "ID " + rsc::hexId(value) + " is already used by another " + among + " (at " +
                    formatLocation(it->second) + ")");
    }
    return value;
  }

  // An object's ID that an object of another kind on the form already has (IDs tell a form's
  // objects apart in events, whatever their kind).
  void distinct(std::uint16_t value, Location at, const std::map<std::uint16_t, Location>& others,
                const std::string& kind) {
    const auto it = others.find(value);
    // A value of 0 is a fault that id() has reported, so it is passed over here.
    if (value != 0 && it != others.end()) {
      error(at, "ID " + rsc::hexId(value) + " is already used by a " + kind + " of this form (at " +
                    formatLocation(it->second) + ")");
    }
  }

  // The symbol after a kind keyword: it is defined here, so it must be new.
  Named symbol(const std::string& what) {
    const Token& t = peek();
    if (t.kind != Token::Kind::Atom) {
      fail(t.at, "expected the symbol of " + what + ", found " + describe(t));
    }
    next();
    if (const auto fault = symbolFault(t.text)) {
      error(t.at, "invalid symbol " + describe(t) + ": " + *fault);
      // The empty name makes define() skip the symbol and makes the messages speak of "the form"
      // or "the field" without a name.
      return {{}, t.at};
    }
    // One set of names serves the whole source: a control and a string table cannot share a
    // symbol, even though their IDs are kept apart. A name defined twice is still returned, for
    // use in later messages.
    const auto [it, inserted] = symbols_.emplace(t.text, t.at);
    if (!inserted) {
      error(t.at, "the symbol '" + shown(t.text) + "' is already defined (at " +
                      formatLocation(it->second) + ")");
    }
    return {t.text, t.at};
  }

  // Called once the ID is read, to pair the two for the list of symbols.
  void define(const Named& symbol, std::uint16_t id) {
    if (!symbol.name.empty()) {
      out_.symbols.push_back({symbol.name, id, symbol.at});
    }
  }

  std::string text(const std::string& what) {
    const Token& t = peek();
    if (t.kind != Token::Kind::String) {
      fail(t.at, "expected " + what + " (a quoted string), found " + describe(t));
    }
    next();
    // Measured in bytes, not characters. The long text is returned all the same, so callers may
    // see more than 65535 bytes.
    if (t.text.size() > kMaxCount) {
      error(t.at, what + " is " + std::to_string(t.text.size()) +
                      " bytes long; a text holds at most 65535");
    }
    return t.text;
  }

  rsc::Rect rect() {
    // Reads the numbers in the order x, y, width, height: "rect 10 20 100 30" is 100 wide and 30
    // high at (10, 20).
    rsc::Rect r;
    r.x = s16("the rect's x");
    r.y = s16("the rect's y");
    r.width = s16("the rect's width");
    r.height = s16("the rect's height");
    return r;
  }

  // --- resources

  void form(const Token& keyword) {
    rsc::Form f;
    const Named name = symbol("a form");
    f.symbol = name.name;
    const std::string what = f.symbol.empty() ? "the form" : "form '" + shown(f.symbol) + "'";
    f.id = id(what, formIds_, "form");
    define(name, f.id);
    std::map<std::string, Location> seen;
    Objects objects;
    // Runs parallel to f.fields. Both grow together after field() returns, so a field given up on
    // a fault enters neither.
    std::vector<bool> fieldFontGiven;
    block(what, kFormKeywords, kTopLevel, [&](const Token& k) {
      // The sum covers all five kinds of object. Testing for equality reports the 65536th object
      // and stays quiet for those after it, as the count has then passed the limit.
      if (f.controls.size() + f.fields.size() + f.lists.size() + f.graphics.size() +
                  f.canvases.size() ==
              kMaxCount &&
          (k.text == "field" || k.text == "list" || k.text == "graphic" || k.text == "canvas" ||
           lookUp(controlKindWords(), k.text))) {
        error(k.at, what + " has more than 65535 objects");
      }
      // Objects return before once() below, since a form may hold many of each kind while its own
      // properties may appear once.
      if (const auto kind = lookUp(controlKindWords(), k.text)) {
        f.controls.push_back(control(k, static_cast<rsc::ControlKind>(*kind), objects));
        return;
      }
      if (k.text == "field") {
        bool fontGiven = false;
        f.fields.push_back(field(k, objects, fontGiven));
        fieldFontGiven.push_back(fontGiven);
        return;
      }
      if (k.text == "list") {
        f.lists.push_back(list(k, objects));
        return;
      }
      if (k.text == "graphic") {
        f.graphics.push_back(graphic(k, objects.graphics));
        return;
      }
      if (k.text == "canvas") {
        // The place is where this canvas will stand: its form is pushed after the block and the
        // canvas after this call, so both current sizes are the coming indexes. It stays right
        // because a canvas whose block was opened is returned, and a form whose block was opened
        // is pushed, even with faults inside.
        f.canvases.push_back(
            canvas(k, objects.canvases, {out_.file.forms.size(), f.canvases.size()}));
        return;
      }
      once(seen, k, what);
      if (k.text == "rect") {
        f.rect = rect();
      } else if (k.text == "title") {
        f.title = text("the title");
      } else if (k.text == "frame") {
        f.frameType = named("frame", frameWords(), kU16);
      } else if (k.text == "modal") {
        f.modal = true;
      } else if (k.text == "textfont") {
        f.staticTextFont = named("font", fontWords(), kU16);
      } else if (k.text == "fieldfont") {
        f.fieldFont = named("font", fontWords(), kU16);
      }
    });
    if (!seen.contains("rect")) {
      error(keyword.at, what + " has no rect");
    }
    // A field's font is the form's field font unless the field names its own.
    for (std::size_t i = 0; i < f.fields.size(); ++i) {
      if (!fieldFontGiven[i]) {
        f.fields[i].font = f.fieldFont;
      }
    }
    out_.file.forms.push_back(std::move(f));
  }

  // The IDs of a form's objects so far, by kind.
  struct Objects {
    // Controls, fields and lists are checked against each other through distinct(); graphics and
    // canvases are checked each among their own kind.
    std::map<std::uint16_t, Location> controls, fields, lists, graphics, canvases;
  };

  rsc::Field field(const Token& keyword, Objects& objects, bool& fontGiven) {
    rsc::Field fld;
    const Named name = symbol("a field");
    fld.symbol = name.name;
    const std::string what = fld.symbol.empty() ? "the field" : "field '" + shown(fld.symbol) + "'";
    // Kept for distinct(), which runs after the ID has been consumed.
    const Location idAt = peek().at;
    fld.id = id(what, objects.fields, "field of this form");
    distinct(fld.id, idAt, objects.controls, "control");
    distinct(fld.id, idAt, objects.lists, "list");
    define(name, fld.id);
    std::map<std::string, Location> seen;
    Location textAt;
    block(what, kFieldKeywords, kAfterControl, [&](const Token& k) {
      once(seen, k, what);
      if (k.text == "rect") {
        fld.rect = rect();
      } else if (k.text == "font") {
        fld.font = named("font", fontWords(), kU16);
      } else if (k.text == "max") {
        // A faulty number leaves the default length in place, so the text is then checked against
        // that default and not against 0.
        fld.maxLength = static_cast<std::uint16_t>(
            number("the maximum length", kMaxLength).value_or(fld.maxLength));
      } else if (k.text == "text") {
        textAt = peek().at;
        fld.text = text("the text");
        // The field's storage ends its text with a NUL: one inside would cut it short.
        if (fld.text.find('\0') != std::string::npos) {
          error(textAt, "the text of " + what + " holds a NUL byte, which would end it early");
        }
      } else if (k.text == "readonly") {
        fld.editable = false;
      } else if (k.text == "singleline") {
        fld.singleLine = true;
      } else if (k.text == "underlined") {
        fld.underlined = true;
      } else if (k.text == "numeric") {
        fld.numeric = true;
      } else if (k.text == "justify") {
        const Token& t = peek();
        // Only the two words are accepted here, not a number as in a control's justify.
        if (isWord(t, "left") || isWord(t, "right")) {
          fld.rightAligned = t.text == "right";
          next();
        } else {
          fail(t.at,
               "expected 'left' or 'right' for a field's justification, found " + describe(t));
        }
      } else if (k.text == "disabled") {
        fld.enabled = false;
      }
    });
    // True as soon as the keyword appeared, even when its value was at fault.
    fontGiven = seen.contains("font");
    if (!seen.contains("rect")) {
      error(keyword.at, what + " has no rect");
    }
    // Checked after the block because max may follow text. With max 5 the text "abcdef" is
    // refused, 6 bytes being more than 5. A text above 65535 bytes is left out, as text() has
    // already reported it.
    if (fld.text.size() > fld.maxLength && fld.text.size() <= kMaxCount) {
      error(textAt, "the text is " + std::to_string(fld.text.size()) +
                        " bytes long, more than the field's maximum length of " +
                        std::to_string(fld.maxLength));
    }
    return fld;
  }

  rsc::Control control(const Token& keyword, rsc::ControlKind kind, Objects& objects) {
    // Starts from the defaults of its kind; the properties in the block overwrite what they name.
    rsc::Control c = rsc::defaultControl(kind);
    const Named name = symbol("a " + keyword.text);
    c.symbol = name.name;
    const std::string what =
        c.symbol.empty() ? "the " + keyword.text : keyword.text + " '" + shown(c.symbol) + "'";
    const Location idAt = peek().at;
    c.id = id(what, objects.controls, "control of this form");
    distinct(c.id, idAt, objects.fields, "field");
    distinct(c.id, idAt, objects.lists, "list");
    define(name, c.id);
    std::map<std::string, Location> seen;
    block(what, kControlKeywords, kAfterControl, [&](const Token& k) {
      once(seen, k, what);
      if (k.text == "label") {
        c.label = text("the label");
      } else if (k.text == "rect") {
        c.rect = rect();
      } else if (k.text == "font") {
        c.font = named("font", fontWords(), kU16);
      } else if (k.text == "group") {
        c.group = u16("the group");
      } else if (k.text == "frame") {
        c.frameType = named("frame", frameWords(), kU16);
      } else if (k.text == "diameter") {
        c.frameDiam = u16("the frame diameter");
      } else if (k.text == "value") {
        c.value = s16("the value");
      } else if (k.text == "min") {
        c.minValue = s16("the minimum value");
      } else if (k.text == "max") {
        c.maxValue = s16("the maximum value");
      } else if (k.text == "justify") {
        // The range kU8 holds a number to 0 to 255, so the narrowing loses nothing of it.
        c.textJust = static_cast<std::uint8_t>(named("justification", justifyWords(), kU8));
      } else if (k.text == "disabled") {
        c.enabled = false;
      } else if (k.text == "hidden") {
        c.visible = false;
      }
    });
    // The default diameter depends on the frame type, and frame may stand anywhere in the block,
    // so it is worked out once the block is read.
    if (!seen.contains("diameter")) {
      c.frameDiam = rsc::defaultFrameDiam(c.frameType);
    }
    if (!seen.contains("rect")) {
      error(keyword.at, what + " has no rect");
    }
    return c;
  }

  rsc::List list(const Token& keyword, Objects& objects) {
    rsc::List l;
    const Named name = symbol("a list");
    l.symbol = name.name;
    const std::string what = l.symbol.empty() ? "the list" : "list '" + shown(l.symbol) + "'";
    const Location idAt = peek().at;
    l.id = id(what, objects.lists, "list of this form");
    distinct(l.id, idAt, objects.controls, "control");
    distinct(l.id, idAt, objects.fields, "field");
    define(name, l.id);
    std::map<std::string, Location> seen;
    Location choiceAt;
    block(what, kListKeywords, kAfterControl, [&](const Token& k) {
      once(seen, k, what);
      if (k.text == "rect") {
        l.rect = rect();
      } else if (k.text == "title") {
        l.title = text("the title");
      } else if (k.text == "font") {
        l.font = named("font", fontWords(), kU16);
      } else if (k.text == "frame") {
        l.frameType = named("frame", frameWords(), kU16);
      } else if (k.text == "rows") {
        // Rows start at 1, so a 0 written in the source is refused; the 0 here stands just for a
        // faulty value.
        l.rows = static_cast<std::uint16_t>(number("the rows shown", kRows).value_or(0));
      } else if (k.text == "choice") {
        choiceAt = peek().at;
        l.choice = u16("the choice");
      } else if (k.text == "items") {
        // A second items property replaces the first, in line with once(), which reports the
        // repeat and lets the later value count.
        l.items.clear();
        // The list has no closing mark: it ends at the first token that is not a quoted string,
        // and it may be empty.
        while (peek().kind == Token::Kind::String) {
          const Location at = peek().at;
          if (l.items.size() == kMaxCount) {
            error(at, what + " has more than 65535 items");
          }
          l.items.push_back(text("an item"));
          if (l.items.back().find('\0') != std::string::npos) {
            error(at,
                  "an item cannot hold a NUL byte: items are handed to the program as "
                  "NUL-terminated texts");
          }
        }
      } else if (k.text == "hidden") {
        l.visible = false;
      }
    });
    // Checked after the block because items may follow choice. A choice equal to the number of
    // items passes: with 3 items, 0 to 3 are accepted and 4 is refused.
    if (l.choice > l.items.size()) {
      error(choiceAt, "the choice " + std::to_string(l.choice) + " is past the last of the " +
                          std::to_string(l.items.size()) + " items of " + what);
    }
    if (!seen.contains("rect")) {
      error(keyword.at, what + " has no rect");
    }
    return l;
  }

  // Takes just the map of graphics' IDs, so a graphic may share its number with a control or a
  // field of the form.
  rsc::Graphic graphic(const Token& keyword, std::map<std::uint16_t, Location>& ids) {
    rsc::Graphic g;
    const Named name = symbol("a graphic");
    g.symbol = name.name;
    const std::string what = g.symbol.empty() ? "the graphic" : "graphic '" + shown(g.symbol) + "'";
    g.id = id(what, ids, "graphic of this form");
    define(name, g.id);
    std::map<std::string, Location> seen;
    block(what, kGraphicKeywords, kAfterControl, [&](const Token& k) {
      once(seen, k, what);
      if (k.text == "rect") {
        g.rect = rect();
      } else if (k.text == "text") {
        const Location at = peek().at;
        g.text = text("the text");
        // The form's string table ends each text with a NUL: one inside would cut it short.
        if (g.text.find('\0') != std::string::npos) {
          error(at, "the text of " + what + " holds a NUL byte, which would end it early");
        }
      } else if (k.text == "font") {
        g.font = named("font", fontWords(), kU16);
      } else if (k.text == "pattern") {
        g.pattern = static_cast<std::uint8_t>(named("pattern", patternWords(), kU8));
      }
    });
    if (!seen.contains("rect")) {
      error(keyword.at, what + " has no rect");
    }
    // Looks for the keyword and not the content: an empty text that is given passes.
    if (!seen.contains("text")) {
      error(keyword.at, what + " has no text");
    }
    return g;
  }

  // A picture named by `image "FILE.png"`: read, and held to the size limit. *at is where the
  // file is named.
  std::optional<rsc::Image> image(const std::string& what, Location* at) {
    *at = peek().at;
    const std::string name = text("the image's file name");
    // The caller may pass no reader at all; a source that names an image is then at fault, while
    // others compile as usual.
    if (!images_) {
      error(*at, "the image of " + what + " cannot be read: no image files here");
      return std::nullopt;
    }
    std::string why;
    std::optional<rsc::Image> picture = images_(name, why);
    if (!picture) {
      error(*at, "the image of " + what + ": " + why);
      return std::nullopt;
    }
    // Held here whatever the reader does, since the reader comes from the caller.
    if (picture->width > rsc::kMaxImageSide || picture->height > rsc::kMaxImageSide) {
      error(*at, "the image of " + what + " is " + size(picture->width, picture->height) +
                     "; an image is at most " + size(rsc::kMaxImageSide, rsc::kMaxImageSide));
      return std::nullopt;
    }
    return picture;
  }

  static std::string size(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
  }

  // An image must fit the rect it is drawn in: the environment would clip it.
  void fits(const rsc::Image& image, const rsc::Rect& r, Location at, const std::string& what) {
    // Equal sizes fit. An image of 32 x 32 in a rect of 40 x 20 is refused for its height alone.
    if (image.width > r.width || image.height > r.height) {
      error(at, "the image of " + size(image.width, image.height) + " does not fit the rect of " +
                    size(r.width, r.height) + " of " + what);
    }
  }

  // Where a canvas is: its form's index among the file's forms and its own in the form.
  struct CanvasPlace {
    // Indexes rather than pointers, because the vectors of forms and canvases may move their
    // elements while the source is still being read.
    std::size_t form, canvas;
  };

  rsc::Canvas canvas(const Token& keyword, std::map<std::uint16_t, Location>& ids,
                     CanvasPlace place) {
    rsc::Canvas c;
    const Named name = symbol("a canvas");
    c.symbol = name.name;
    const std::string what = c.symbol.empty() ? "the canvas" : "canvas '" + shown(c.symbol) + "'";
    c.id = id(what, ids, "canvas of this form");
    define(name, c.id);
    std::map<std::string, Location> seen;
    // Set only when the picture was read, so an image that failed is not measured against the rect
    // as well.
    std::optional<Location> imageAt;
    block(what, kCanvasKeywords, kAfterControl, [&](const Token& k) {
      once(seen, k, what);
      if (k.text == "rect") {
        c.rect = rect();
      } else if (k.text == "image") {
        Location at;
        if (auto picture = image(what, &at)) {
          c.image = std::move(*picture);
          imageAt = at;
        }
      } else if (k.text == "resource") {
        // A copy, because the token is needed for its text and location after it has been
        // consumed.
        const Token t = peek();
        if (looksNumeric(t)) {
          const auto v = number("the canvas resource of " + what, kU16);
          if (v && *v == 0) {
            error(t.at, "the canvas resource of " + what + " must not be 0");
          } else if (v) {
            c.resourceId = static_cast<std::uint16_t>(*v);
            // Queued with an empty symbol even though the ID is known: the picture may be in this
            // source, and its size can be checked only at the end.
            references_.push_back({place, std::string(), t.at, what});
          }
        } else if (t.kind == Token::Kind::Atom) {
          next();
          // The ID is filled in by resolveCanvasReferences(), so the symbol may be defined further
          // down.
          references_.push_back({place, t.text, t.at, what});
        } else {
          fail(t.at, "expected the canvas resource of " + what + " (its symbol or ID), found " +
                         describe(t));
        }
      }
    });
    if (!seen.contains("rect")) {
      error(keyword.at, what + " has no rect");
    }
    // Goes by the keywords seen and not by the values, so a picture that could not be read is not
    // reported as missing too.
    if (seen.contains("image") && seen.contains("resource")) {
      error(seen["resource"], what + " has both an image and a resource; it shows one picture");
    } else if (!seen.contains("image") && !seen.contains("resource")) {
      error(keyword.at, what + " has no picture: give it an image \"FILE.png\" or a resource");
    }
    // Comes after the block because rect may follow image; without a rect there is nothing to
    // measure against.
    if (imageAt && seen.contains("rect")) {
      fits(c.image, c.rect, *imageAt, what);
    }
    return c;
  }

  void canvasResource(const Token& keyword) {
    rsc::CanvasResource c;
    const Named name = symbol("a canvas");
    c.symbol = name.name;
    const std::string what =
        c.symbol.empty() ? "the canvas resource" : "canvas resource '" + shown(c.symbol) + "'";
    c.id = id(what, canvasResourceIds_, "canvas resource");
    define(name, c.id);
    std::map<std::string, Location> seen;
    block(what, kCanvasResourceKeywords, kTopLevel, [&](const Token& k) {
      once(seen, k, what);
      Location at;
      // The keyword needs no test, as image is the only one this block lets through.
      if (auto picture = image(what, &at)) {
        c.image = std::move(*picture);
      }
    });
    if (!seen.contains("image")) {
      error(keyword.at, what + " has no image");
    }
    if (!c.symbol.empty()) {
      // Stores the index the resource gets from the push just below.
      canvasResourceSymbols_[c.symbol] = out_.file.canvasResources.size();
    }
    out_.file.canvasResources.push_back(std::move(c));
  }

  // A canvas names a canvas resource by symbol (one of this source) or by ID (of this source
  // or of another resource file): symbols become IDs, and a picture that this source holds
  // must fit the canvas's rect.
  void resolveCanvasReferences() {
    for (const Reference& ref : references_) {
      // A pointer is fine at this stage, as no form or canvas is added any more.
      rsc::Canvas* c = &out_.file.forms[ref.place.form].canvases[ref.place.canvas];
      const rsc::CanvasResource* target = nullptr;
      if (ref.symbol.empty()) {
        // An ID that matches nothing here is no fault: target stays null, the ID is kept as
        // written and the size check is skipped.
        for (const rsc::CanvasResource& r : out_.file.canvasResources) {
          target = r.id == c->resourceId ? &r : target;
        }
      } else if (const auto found = canvasResourceSymbols_.find(ref.symbol);
                 found != canvasResourceSymbols_.end()) {
        target = &out_.file.canvasResources[found->second];
        c->resourceId = target->id;
      } else if (symbols_.contains(ref.symbol)) {
        error(ref.at, "'" + shown(ref.symbol) + "' is not a canvas resource (the resource of " +
                          ref.what + ")");
        continue;
      } else {
        error(ref.at, "no canvas resource '" + shown(ref.symbol) +
                          "' in this source (the resource of " + ref.what + ")");
        continue;
      }
      // An image of width 0 is taken as no picture and is not measured.
      if (target != nullptr && target->image.width != 0) {
        fits(target->image, c->rect, ref.at, ref.what);
      }
    }
  }

  void strings() {
    rsc::StringTable t;
    const Named name = symbol("a string table");
    t.symbol = name.name;
    const std::string what =
        t.symbol.empty() ? "the string table" : "string table '" + shown(t.symbol) + "'";
    t.id = id(what, tableIds_, "string table");
    define(name, t.id);
    // Reads its braces itself instead of through block(), because the content is a plain run of
    // strings without keywords.
    const Token open = next();
    if (open.kind != Token::Kind::Open) {
      fail(open.at, "expected '{' to open " + what + ", found " + describe(open));
    }
    while (true) {
      const Token& s = peek();
      if (s.kind == Token::Kind::Close) {
        next();
        break;
      }
      // A top-level keyword shows that the '}' is missing. It is not consumed, so run() goes on
      // with that resource, and the strings read so far are kept.
      if (s.kind == Token::Kind::End || isOneOf(s, kTopLevel)) {
        error(open.at, "the '{' of " + what + " is not closed (before " + describe(s) + ")");
        break;
      }
      if (s.kind != Token::Kind::String) {
        // Noted without a throw: one stray token is dropped and the strings after it are still
        // read.
        error(s.at, "expected a quoted string in " + what + ", found " + describe(s));
        next();
        continue;
      }
      if (t.strings.size() == kMaxCount) {
        error(s.at, what + " has more than 65535 strings");
      }
      t.strings.push_back(text("the string"));
    }
    out_.file.stringTables.push_back(std::move(t));
  }

  // A canvas's resource, named by symbol or by ID, resolved once the whole source is read.
  struct Reference {
    CanvasPlace place;
    std::string symbol;  // empty when named by ID
    Location at;
    std::string what;
  };

  // Not changed after construction, which is what keeps the references handed out by peek() valid.
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  // This reference and the two after it belong to the caller of the constructor and must outlive
  // the parser.
  Compiled& out_;
  ErrorList& errors_;
  const ImageReader& images_;
  std::map<std::string, Location> symbols_;
  // One map for each kind of resource, so a form and a string table may both have ID 1, while two
  // forms may not.
  std::map<std::uint16_t, Location> formIds_, tableIds_, canvasResourceIds_;
  std::map<std::string, std::size_t> canvasResourceSymbols_;
  std::vector<Reference> references_;
};

}  // namespace

Compiled compile(std::string_view source, const ImageReader& images) {
  Compiled out;
  ErrorList errors;
  // Faults found by the tokenizer do not stop the parser; both add to the same list.
  std::vector<Token> tokens = tokenize(source, errors);
  Parser(std::move(tokens), out, errors, images).run();
  // The count is taken before the list is given up by the move in the next statement. It can be
  // larger than the number of errors kept.
  out.errorCount = errors.count();
  out.errors = std::move(errors).first();
  return out;
}

}  // namespace rc
