#pragma once
// A tune as the user states it (MHz, H/V, ksym/s, an LNB, a DiSEqC port), what the card makes
// of it, and the host records that carry it to the plug-in.
#include <cstdint>
#include <optional>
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

enum class Polarization { kVertical, kHorizontal };

// The tuning options of a command line, each read already; one not given is empty.
struct TuneOptions {
  std::optional<uint64_t> frequencyKHz;
  std::optional<Polarization> polarization;
  std::optional<uint32_t> symbolRateKsps;
  std::optional<LnbPreset> lnb;
  std::optional<int> port;  // 1 to 4
};

// The choice the options make; empty on success, else what is wrong: every missing one named
// at once, or a frequency the LNB preset does not receive with its range (as lnb_range says).
std::string ChoiceFromOptions(const TuneOptions& options, TuneChoice* out);

// H or V, and the words a dvbv5 channel file writes (HORIZONTAL, VERTICAL), in any case;
// empty on success, else what is wrong with the word (a circular one: the supply to give).
std::string PolarizationFromText(const std::string& text, Polarization* out);

// A symbol rate in ksym/s (1000 to 45000); empty on success, else what is wrong, with a hint
// when it is in sym/s.
std::string SymbolRateFromText(const std::string& text, uint32_t* ksps);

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

}  // namespace tools::tuning
