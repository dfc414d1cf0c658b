/*
 * Converts script tokens to Latin-1 bytes and prepares text for messages. typedCharacters is
 * latin1Characters with the keyboard's wording; that function walks the token, resolving escapes
 * itself and decoding the rest as UTF-8, and stops at the first character it must refuse. On the
 * message side, shown cuts a long text before escaping its control characters, so a cut cannot
 * split an escape. The functions share no state, and results are returned or appended to the
 * caller's string.
 */
#include "device/script_text.h"

#include <cstdio>
#include <optional>

namespace device::script {

namespace {

// One character of UTF-8 text: its code point and how many bytes it takes.
struct Decoded {
  unsigned codePoint = 0;
  std::size_t length = 0;
};

// The character at text[at], or nullopt when the bytes there are not UTF-8.
std::optional<Decoded> decodeUtf8(std::string_view text, std::size_t at) {
  const auto b0 = static_cast<unsigned char>(text[at]);
  if (b0 < 0x80) {
    return Decoded{b0, 1};
  }
  std::size_t length = 0;
  unsigned cp = 0;
  if ((b0 & 0xE0U) == 0xC0U) {
    length = 2;
    cp = b0 & 0x1FU;
  } else if ((b0 & 0xF0U) == 0xE0U) {
    length = 3;
    cp = b0 & 0x0FU;
  } else if ((b0 & 0xF8U) == 0xF0U) {
    length = 4;
    cp = b0 & 0x07U;
  } else {
    return std::nullopt;
  }
  // Checked before the loop reads ahead: a text ending in a lone 0xC3 needs two bytes and has one,
  // so it is refused without reading past the end.
  if (at + length > text.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[at + i]);
    if ((b & 0xC0U) != 0x80U) {
      return std::nullopt;
    }
    // Each continuation byte adds six bits: for C3 A9, 0xC3 leaves 3, and 3 << 6 with 0x29 gives
    // 0xE9.
    cp = (cp << 6) | (b & 0x3FU);
  }
  // The smallest code point for each length, indexed by length. C0 80 decodes to 0, below the 0x80
  // that two bytes must reach, so it is refused.
  constexpr unsigned kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;  // overlong or not a character
  }
  return Decoded{cp, length};
}

std::string codePointName(unsigned cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", cp);
  return text;
}

// Counts bytes of the text before escaping, so what is shown can be longer.
constexpr std::size_t kShownBytes = 40;

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20U || byte == 0x7FU) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4U];
      out += kHex[byte & 0xFU];
    } else {
      // Bytes from 0x80 up pass unchanged, which keeps UTF-8 characters whole.
      out += c;
    }
  }
  return out;
}

}  // namespace

Checked typedCharacters(const Token& token, std::string& bytes) {
  return latin1Characters(token, bytes, "the keyboard can give");
}

std::string utf8FromLatin1(std::string_view latin1) {
  std::string out;
  for (const char c : latin1) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      // The top two bits go in the lead byte and the low six in the next: 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// Appends to bytes without clearing it; when a problem is returned, the characters before it have
// already been added.
Checked latin1Characters(const Token& token, std::string& bytes, std::string_view holder) {
  const std::string_view text = token.text;
  // An escape stands for one ASCII character and begins with one (the backslash), so UTF-8 is
  // decoded from the text as written: a character is never cut by an escape.
  for (std::size_t at = 0; at < text.size();) {
    const int offset = token.offsetOf(at);
    if (token.quoted && text[at] == '\\') {
      // Needs a character after the backslash in a quoted token. Its result skips the printable
      // check below, which is how a line end written as an escape gets through while a raw one is
      // refused.
      bytes += resolveEscape(text[at + 1]);
      at += 2;
      continue;
    }
    const auto decoded = decodeUtf8(text, at);
    if (!decoded) {
      return LineProblem{offset, "not valid UTF-8 text (scripts are UTF-8)"};
    }
    const unsigned cp = decoded->codePoint;
    if (cp > 0xFF) {
      return LineProblem{offset, "character " + codePointName(cp) +
                                     " is not in Latin-1, which is all " + std::string(holder)};
    }
    if ((cp < 0x20 && cp != '\t') || (cp >= 0x7F && cp < 0xA0)) {
      return LineProblem{offset, "character " + codePointName(cp) + " is not printable"};
    }
    bytes += static_cast<char>(cp);
    at += decoded->length;
  }
  return std::nullopt;
}

std::string shown(std::string_view text) {
  if (text.size() <= kShownBytes) {
    return escaped(text);
  }
  std::size_t cut = kShownBytes;
  // text[cut] exists because the text is longer than the limit. If a two-byte character takes
  // bytes 39 and 40, cut steps back to 39 and the whole character is left out.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
    --cut;  // not inside a UTF-8 character
  }
  return escaped(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string shown(const Token& token) {
  return shown(resolved(token));
}

}  // namespace device::script
