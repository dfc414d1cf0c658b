// Loading a form's lists: the list array (51-byte entries, the list record at +4), and for each
// list with items a block of item pointers (TEXTPTRTYPE) into its items, which live in the
// form's string table: each item is followed by a NUL, so every item is a NUL-terminated text.
#include <algorithm>

#include "scribant/errors.h"
#include "scribant/forms/list_layout.h"
#include "scribant/forms/lists.h"
#include "scribant/rsc/model.h"
#include "scribant/string_table.h"

namespace scribant {

namespace {

// The string of a list's items: each item and a NUL after it.
std::string choicesText(const rsc::List& list) {
  std::string text;
  for (const std::string& item : list.items) {
    text += item;
    text += '\0';
  }
  return text;
}

}  // namespace

WORD addListStrings(const rsc::Form& source, std::vector<std::string>& strings) {
  const auto first = static_cast<WORD>(strings.size());
  for (const rsc::List& l : source.lists) {
    strings.push_back(l.title);
    strings.push_back(choicesText(l));
  }
  return first;
}

WORD buildLists(Environment& env, LoadedForm& form, FarPtr<FORMTYPE> record,
                const rsc::Form& source, WORD firstString) {
  const auto take = [&](std::size_t bytes) -> machine::FarAddr {
    const auto block = env.heap().allocate(bytes);
    if (!block) {
      return {};
    }
    form.blocks.push_back(*block);
    return *block;
  };
  record->numLists = static_cast<WORD>(source.lists.size());
  record->list = nullptr;
  if (source.lists.empty()) {
    return 0;
  }
  const auto entries = take(sizeof(FRMLISTTYPE) * source.lists.size()).as<FRMLISTTYPE>();
  if (entries.isNull()) {
    return errors::kNoMemory;
  }
  record->list = entries;
  const FarPtr<RSCSTRINGTYPE> strings = record->staticStrs;
  for (std::size_t i = 0; i < source.lists.size(); ++i) {
    const rsc::List& l = source.lists[i];
    const auto titleIndex = static_cast<WORD>(firstString + 2 * i);
    const auto choicesIndex = static_cast<WORD>(titleIndex + 1);
    FRMLISTTYPE& entry = *(entries + static_cast<std::int32_t>(i));
    entry.textStrIndex = choicesIndex;
    entry.titleStrIndex = titleIndex;
    LISTTYPE& list = entry.theList;
    list.listId = l.id;
    list.rect = RECTANGLETYPE{{l.rect.x, l.rect.y}, {l.rect.width, l.rect.height}};
    list.frameType = l.frameType;
    list.visible = l.visible ? 1 : 0;
    list.numItems = static_cast<WORD>(l.items.size());
    list.font = l.font;
    list.visibleItems = l.rows != 0 ? l.rows : rowsThatFit(list.rect, l.font, !l.title.empty());
    if (!l.title.empty()) {
      list.title = tableString(strings, titleIndex);
      list.titleLen = static_cast<WORD>(l.title.size());
    }
    if (!l.items.empty()) {
      const FarPtr<char> choices = tableString(strings, choicesIndex);
      const auto pointers = take(sizeof(TEXTPTRTYPE) * l.items.size()).as<TEXTPTRTYPE>();
      if (pointers.isNull()) {
        return errors::kNoMemory;
      }
      list.choices = choices;
      list.choicesLen = static_cast<WORD>(choicesText(l).size());
      list.pTextPtrs = pointers;
      std::int32_t offset = 0;
      for (std::size_t n = 0; n < l.items.size(); ++n) {
        TEXTPTRTYPE& p = *(pointers + static_cast<std::int32_t>(n));
        p.ptr = choices + offset;
        p.length = static_cast<WORD>(l.items[n].size());
        offset += static_cast<std::int32_t>(l.items[n].size() + 1);
      }
    }
    list.curItem = l.choice;
    list.topItem = list.numItems == 0 ? 0 : 1;
    showChoice(list);
    form.listSymbols.push_back(l.symbol);
  }
  return 0;
}

}  // namespace scribant
