/* The form history stack's statics, for the library's own tests. */
#ifndef VERBS_HISTORY_H
#define VERBS_HISTORY_H

#include "verbs/verbs.h"

/* The ring of remembered forms; slots are never cleared. */
extern const machine::ProgramArray<FORMID, FORMSTACKSIZE> formStack;
/* The slot the next push writes: 0 to 19. */
extern const machine::ProgramStatic<WORD> formStackIndex;
/* How many entries a pop can still return: 0 to 20. */
extern const machine::ProgramStatic<WORD> formStackCount;

#endif
