/* Strings of string-table resources, through the environment's resource services. */
#include "gate/services.h"
#include "verbs/verbs.h"

FarPtr<char> GetRscString(WORD rscId, WORD stringIndex) {
  machine::Local<WORD> word;
  FarPtr<RSCSTRINGTYPE> table =
      RSCGETRESOURCE(rscId, word.far(), apiError.far()).as<RSCSTRINGTYPE>();
  if (apiError != 0) {
    return nullptr;
  }
  return RSCGETRESOURCESTRING(table, stringIndex, word.far());
}
