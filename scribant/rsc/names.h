// How messages of the format library name IDs, forms, controls, fields, lists and string tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace scribant::rsc {

std::string hexId(std::uint32_t id);              // 0x8002
std::string hexChecksum(std::uint32_t checksum);  // 0x0A1B2C3D, all eight digits
std::string describeForm(std::uint16_t id, const std::string& symbol);
std::string describeStringTable(std::uint16_t id, const std::string& symbol);
// index counts from 0 and is shown counting from 1, as the form's controls are numbered.
std::string describeControl(std::size_t index, std::uint16_t id, const std::string& symbol);
std::string describeField(std::size_t index, std::uint16_t id, const std::string& symbol);
std::string describeList(std::size_t index, std::uint16_t id, const std::string& symbol);
// Any kind of item of a form: "graphic 2 (ID 0x0011) 'Hint_GFX'".
std::string describeItem(const std::string& kind, std::size_t index, std::uint16_t id,
                         const std::string& symbol);
std::string describeCanvasResource(std::uint16_t id, const std::string& symbol);
std::string describePicture(std::uint16_t id);  // "picture 0x0001"

}  // namespace scribant::rsc
