#pragma once
#include <cstdint>

#include "contract/calling_convention.h"

namespace trell {

// The driver's key callback: sends the key's host command to the host window, then pauses.
void TRELL_CDECL OnRemoteKey(uint32_t group, uint32_t code);

}  // namespace trell
