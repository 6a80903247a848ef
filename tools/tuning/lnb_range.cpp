/*
 * Decides whether a downlink frequency falls in the band of an LNB preset and words the refusal
 * when it does not. One table of spans serves both the test and the messages, so the two cannot
 * disagree. A refusal first looks for a value a factor of 1000 off under any preset, then for
 * another preset that would take the value as it stands.
 */
#include "tools/tuning/lnb_range.h"

namespace tools::tuning {
namespace {

// The order matters: the hints name the first preset that fits, so 12500 MHz refused for c-band
// suggests universal, though 11250 covers it too.
constexpr LnbPreset kPresets[] = {LnbPreset::kUniversal, LnbPreset::kCBand, LnbPreset::k11250};

std::string SpanText(FrequencySpan s) {
  return std::to_string(s.lowMHz) + " to " + std::to_string(s.highMHz) + " MHz";
}

std::string Mhz(uint64_t kHz) {
  std::string text = std::to_string(kHz / 1000);
  if (kHz % 1000 != 0) {
    // Adding 1000 keeps the leading zeros: 11778050 kHz leaves 50, which becomes "1050", then
    // "050", then "05", giving "11778.05".
    std::string part = std::to_string(kHz % 1000 + 1000).substr(1);
    while (part.back() == '0') part.pop_back();
    text += "." + part;
  }
  return text;
}

// What the user would have written for frequencyKHz in their unit.
std::string InUnit(uint64_t kHz, FrequencyUnit unit) { return unit == FrequencyUnit::kMHz ? Mhz(kHz) : std::to_string(kHz); }

}  // namespace

FrequencySpan ReceivableSpan(LnbPreset preset) {
  switch (preset) {
    case LnbPreset::kCBand:
      return {3400, 4200};
    case LnbPreset::k11250:
      return {12200, 12700};
    case LnbPreset::kUniversal:
      break;
  }
  return {10700, 12750};
}

bool Receivable(uint64_t frequencyKHz, LnbPreset preset) {
  const FrequencySpan s = ReceivableSpan(preset);
  return frequencyKHz >= uint64_t{s.lowMHz} * 1000 && frequencyKHz <= uint64_t{s.highMHz} * 1000;
}

std::string OutsideLnb(uint64_t frequencyKHz, LnbPreset preset, FrequencyUnit unit, const std::string& what) {
  if (Receivable(frequencyKHz, preset)) return "";
  std::string text = what + " is outside what the " + LnbName(preset) + " LNB receives (" +
                     SpanText(ReceivableSpan(preset)) + ")";
  const char* unitName = unit == FrequencyUnit::kMHz ? "MHz" : "kHz";
  // A value a thousand times off was written in the wrong unit, whatever the LNB.
  for (LnbPreset p : kPresets) {
    // Only a whole multiple of 1000 counts as too large, so the value suggested is exact.
    if (Receivable(frequencyKHz / 1000, p) && frequencyKHz % 1000 == 0) {
      return text + ": the value is in " + unitName + ", not " + (unit == FrequencyUnit::kMHz ? "kHz" : "Hz") +
             " (" + InUnit(frequencyKHz / 1000, unit) + "?)";
    }
    // A channel file's FREQUENCY 11778 gets here: times 1000 it is in the universal band, so the
    // hint is 11778000.
    if (Receivable(frequencyKHz * 1000, p)) {
      return text + ": the value is in " + unitName + ", not " + (unit == FrequencyUnit::kMHz ? "GHz" : "MHz") +
             " (" + InUnit(frequencyKHz * 1000, unit) + "?)";
    }
  }
  for (LnbPreset p : kPresets) {
    if (Receivable(frequencyKHz, p)) return text + "; --lnb " + LnbName(p) + " receives " + SpanText(ReceivableSpan(p));
  }
  return text;
}

}  // namespace tools::tuning
