// String-table resources: found by resource ID in the open resource files, most recently
// opened first, and placed in the environment's memory in the layout of string_table.h.
#include "scribant/environment.h"
#include "scribant/errors.h"
#include "scribant/rsc/model.h"
#include "scribant/string_table.h"

namespace scribant {

FarPtr<RSCSTRINGTYPE> Environment::stringResource(WORD id, WORD* error) {
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    OpenFile& open = it->second;
    if (const auto loaded = open.strings.find(id); loaded != open.strings.end()) {
      *error = 0;
      return loaded->second.as<RSCSTRINGTYPE>();
    }
    for (const rsc::StringTable& table : open.file->stringTables) {
      if (table.id != id) {
        continue;
      }
      const std::vector<std::uint8_t> bytes = buildStringTable(table.strings);
      if (bytes.size() > 0xFFFFU) {
        *error = errors::kResourceTooLarge;
        return nullptr;
      }
      const auto block = heap_.allocate(bytes.size());
      if (!block) {
        *error = errors::kNoMemory;
        return nullptr;
      }
      auto memory = machine_.memory().bytes(block->linear(), bytes.size());
      std::copy(bytes.begin(), bytes.end(), memory.begin());
      open.strings[id] = *block;
      *error = 0;
      return block->as<RSCSTRINGTYPE>();
    }
  }
  *error = errors::kResourceNotFound;
  return nullptr;
}

}  // namespace scribant
