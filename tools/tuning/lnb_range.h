#pragma once
// The downlink frequencies each of the card's LNB presets receives, and what to say of a
// frequency outside them: a tune there can never lock, so it is refused before the card is
// touched, with the hint a value a thousand times off calls for.
#include <cstdint>
#include <string>

#include "tools/tuning/tune_choice.h"

namespace tools::tuning {

// Inclusive, in MHz: the band the preset's kind of LNB takes in (universal as the extended Ku
// band 10700-12750, c-band 3400-4200, 11250 as DishPro's 12200-12700).
struct FrequencySpan {
  uint32_t lowMHz;
  uint32_t highMHz;
};
FrequencySpan ReceivableSpan(LnbPreset preset);
bool Receivable(uint64_t frequencyKHz, LnbPreset preset);

// The unit a user wrote the frequency in: --freq takes MHz, a channel file's FREQUENCY kHz.
enum class FrequencyUnit { kMHz, kKHz };

// Empty when the preset receives frequencyKHz; else why not, beginning with `what` (how the
// user gave the value, e.g. "--freq 3840 MHz"), naming the preset's span, the preset that
// would receive it, and the unit when the value is a thousand times too large or too small.
std::string OutsideLnb(uint64_t frequencyKHz, LnbPreset preset, FrequencyUnit unit, const std::string& what);

}  // namespace tools::tuning
