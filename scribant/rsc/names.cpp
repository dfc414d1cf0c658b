/*
 * Builds the phrases by which messages name IDs and resources. The describe functions join a kind
 * word to an ID formatted by hexId, and all but the picture's pass the result through named, which
 * adds the symbol. No function keeps state.
 */
#include "scribant/rsc/names.h"

#include <cstdio>

namespace scribant::rsc {

namespace {

// An empty symbol leaves the phrase bare, so no message ends in a pair of empty quotes.
std::string named(std::string what, const std::string& symbol) {
  return symbol.empty() ? what : what + " '" + symbol + "'";
}

}  // namespace

// Four is the least number of digits, not the most: 0x12 gives 0x0012, while 0x12345 prints all
// five. Even eight digits with the prefix and the final NUL take 11 of the 16 bytes.
std::string hexId(std::uint32_t id) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(id));
  return buffer;
}

std::string hexChecksum(std::uint32_t checksum) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(checksum));
  return buffer;
}

std::string describePicture(std::uint16_t id) {
  return "picture " + hexId(id);
}

std::string describeForm(std::uint16_t id, const std::string& symbol) {
  return named("form " + hexId(id), symbol);
}

std::string describeStringTable(std::uint16_t id, const std::string& symbol) {
  return named("string table " + hexId(id), symbol);
}

std::string describeControl(std::size_t index, std::uint16_t id, const std::string& symbol) {
  return describeItem("control", index, id, symbol);
}

std::string describeItem(const std::string& kind, std::size_t index, std::uint16_t id,
                         const std::string& symbol) {
  return named(kind + " " + std::to_string(index + 1) + " (ID " + hexId(id) + ")", symbol);
}

std::string describeCanvasResource(std::uint16_t id, const std::string& symbol) {
  return named("canvas resource " + hexId(id), symbol);
}

std::string describeList(std::size_t index, std::uint16_t id, const std::string& symbol) {
  return named("list " + std::to_string(index + 1) + " (ID " + hexId(id) + ")", symbol);
}

std::string describeField(std::size_t index, std::uint16_t id, const std::string& symbol) {
  return named("field " + std::to_string(index + 1) + " (ID " + hexId(id) + ")", symbol);
}

}  // namespace scribant::rsc
