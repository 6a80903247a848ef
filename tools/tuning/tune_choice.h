#pragma once
// A tune as the user states it (MHz, H/V, ksym/s, an LNB, a DiSEqC port), what the card makes
// of it, and the host records that carry it to the plug-in.
#include <cstdint>
#include <string>

#include "common/views/host_contract.h"

namespace tools::tuning {

// The card's three LNB presets, as the plug-in chooses them from the request's LOF.
enum class LnbPreset { kUniversal, kCBand, k11250 };

struct TuneChoice {
  uint32_t frequencyKHz = 0;
  bool horizontal = false;
  uint32_t symbolRate = 0;  // symbols per second
  LnbPreset lnb = LnbPreset::kUniversal;
  int port = 0;  // 1 to 4, or 0: send no DiSEqC message
};

// frequency: MHz with up to three decimals; polarity: H or V; symbolRate: ksym/s; lnb: ""
// (universal) or an LNB as LnbFromText reads it; port: "" or 1-4. Empty on success, else what
// is wrong, naming the option and what it takes (every missing one; a frequency the LNB
// preset does not receive with its range, as lnb_range says it).
// What is wrong with a symbol rate in ksym/s (1000 to 45000), with a hint when it is in sym/s;
// "" when it is right.
std::string SymbolRateProblem(const std::string& text);

std::string ParseTuneChoice(const std::string& frequency, const std::string& polarity,
                            const std::string& symbolRate, const std::string& lnb, const std::string& port,
                            TuneChoice* out);

// universal, c-band or 11250; dvbv5's names for them (UNIVERSAL, EXTENDED, C-BAND, DISHPRO);
// or a LOF in MHz that one of them uses (9750, 10600, 5150, 11250, 14350). Any other LOF is
// refused: the card has no preset for it and would tune through the universal one.
std::string LnbFromText(const std::string& text, LnbPreset* out);
const char* LnbName(LnbPreset preset);       // universal, c-band, 11250
const char* LnbDvbv5Name(LnbPreset preset);  // the LNB a dvbv5 channel file names

// What the card does with a choice, by the plug-in's own rule (its lock block): the preset's
// oscillators, the band, the LOF that band uses, the LNB supply and the 22 kHz tone.
struct CardTune {
  uint32_t frequencyMHz;
  uint32_t symbolRateKsps;
  uint32_t lofLowMHz;
  uint32_t lofHighMHz;
  uint32_t switchMHz;  // 0: one band, always the high one
  bool highBand;
  uint32_t lofUsedMHz;
  int supplyVolts;  // 13 for vertical, 18 for horizontal
  bool toneOn;      // the 22 kHz tone the tuner sends for the high band
  int port;         // the switch port the tune goes to
};
CardTune WhatTheCardDoes(const TuneChoice& choice);

constexpr int kTuneRequestSize = common::views::host_contract::tune_request::kSize;  // the plug-in reads its first 21 bytes
void BuildTuneRequest(const TuneChoice& choice, uint8_t* request);

constexpr int kDiseqcMessageSize = common::views::host_contract::diseqc_message::kSize;
// A committed-switch message for the choice's port, with the band and polarization bits of
// what the card does.
void BuildCommittedSwitch(const TuneChoice& choice, uint8_t* message);

// Parses "12.5"-style decimals with up to `decimals` places as a whole number of
// 10^-decimals units within [low, high] of those units; false when malformed or outside.
bool ParseDecimal(const std::string& text, int decimals, uint64_t low, uint64_t high, uint64_t* out);

}  // namespace tools::tuning
