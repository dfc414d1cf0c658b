// The gate's own pieces: its state, the locator and the common dispatch. The rest of the
// program reaches the environment through services.h alone.
#pragma once

#include <array>
#include <cstdint>

#include "gate/records.h"
#include "machine/program.h"

// The environment's service entry point; null until a locator scan has succeeded.
extern const machine::ProgramStatic<FarPtr<void>> apiEntry;
// 1 while the program is initialised with the environment; any other value is not.
extern const machine::ProgramStatic<BYTE> apiInitialized;
// "Scribant API library not present or initialized", CR, LF, "$".
extern const machine::ProgramString apiNotPresentMessage;
// The environment's signature: its length byte 11, then the 11 characters.
extern const machine::ProgramStatic<std::array<BYTE, 12>> apiSignature;

// The locator: scans the vectors 60h to 67h. Found: carry clear, the entry point in DX:AX
// (segment in DX). Not found: carry set. Uses BX, DX and ES.
void APIPRESENT();

// The common dispatch, entered with the service number in AX and the caller's far return
// address on top of the stack: into the environment while initialised, else the not-present
// path, which ends the process.
void CALLPADAPI();
