// The text of a script as the keyboard gives it, and the words of a script as its messages show
// them. Scripts are UTF-8; the keyboard gives Latin-1 characters.
#pragma once

#include <string>
#include <string_view>

#include "device/script_lexer.h"

namespace device::script {

// Appends the characters a word or quoted text stands for as the keyboard gives them, one byte
// each: Latin-1, with \n and \t for the Enter and Tab keys. A problem names the first character
// that cannot be typed (not UTF-8, outside Latin-1, not printable), where the line has it.
Checked typedCharacters(const Token& token, std::string& bytes);
// The same for a text the environment holds in Latin-1, a list's item say: a problem says that
// Latin-1 is all that `holder` holds.
Checked latin1Characters(const Token& token, std::string& bytes, std::string_view holder);
// Latin-1 text as UTF-8, for a message.
std::string utf8FromLatin1(std::string_view latin1);

// A word of the script as a message shows it: a long one is cut, so that a message stays one
// short line, and control characters (a quoted text may hold a line end) are written as
// escapes.
std::string shown(std::string_view text);
// The same of the text a token stands for.
std::string shown(const Token& token);

}  // namespace device::script
