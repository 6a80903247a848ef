#include "tools/tuning/tune_choice.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "common/number.h"
#include "plugin/contract/tuner_lock_params.h"
#include "tools/tuning/lnb_range.h"
#include "plugin/core/tune_params.h"
#include "common/views/host_contract.h"

namespace tools::tuning {
namespace {

void Put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

// The LOF the request carries for a preset: the plug-in picks the preset from it.
uint32_t RequestLofKHz(LnbPreset p) {
  switch (p) {
    case LnbPreset::kCBand:
      return 5150000;
    case LnbPreset::k11250:
      return 11250000;
    case LnbPreset::kUniversal:
      break;
  }
  return 9750000;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The plug-in's port when no DiSEqC message is sent: the one it starts with.
constexpr int kPluginFirstPort = 1;

}  // namespace

bool ParseDecimal(const std::string& text, int decimals, uint64_t low, uint64_t high, uint64_t* out) {
  const size_t dot = text.find('.');
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (dot != std::string::npos && (fraction.empty() || fraction.size() > static_cast<size_t>(decimals))) return false;
  if (fraction.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::string whole = text.substr(0, dot);
  if (whole.find_first_not_of("0123456789") != std::string::npos) return false;  // decimal only
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  uint64_t units = 0;
  uint64_t part = 0;
  if (common::ParseNumber(whole, 0, UINT32_MAX, &units) != common::NumberStatus::kOk) return false;
  fraction.resize(static_cast<size_t>(decimals), '0');
  if (decimals > 0 && common::ParseNumber(fraction, 0, scale - 1, &part) != common::NumberStatus::kOk) return false;
  const uint64_t value = units * scale + part;
  if (value < low || value > high) return false;
  *out = value;
  return true;
}

std::string LnbFromText(const std::string& text, LnbPreset* out) {
  const std::string t = Lower(text);
  if (t == "universal" || t == "extended" || t == "9750" || t == "10600") {
    *out = LnbPreset::kUniversal;
  } else if (t == "c-band" || t == "5150") {
    *out = LnbPreset::kCBand;
  } else if (t == "11250" || t == "dishpro" || t == "14350") {
    *out = LnbPreset::k11250;
  } else {
    uint64_t mhz = 0;
    const bool number = common::ParseNumber(t, 1, UINT32_MAX, &mhz) == common::NumberStatus::kOk;
    return "--lnb '" + text + "': " + (number ? "the card has no preset for that LOF; " : "") +
           "use universal (LOF 9750/10600, switch 11700), c-band (5150) or 11250 (11250/14350)";
  }
  return "";
}

const char* LnbName(LnbPreset p) {
  switch (p) {
    case LnbPreset::kCBand:
      return "c-band";
    case LnbPreset::k11250:
      return "11250";
    case LnbPreset::kUniversal:
      break;
  }
  return "universal";
}

const char* LnbDvbv5Name(LnbPreset p) {
  switch (p) {
    case LnbPreset::kCBand:
      return "C-BAND";
    case LnbPreset::k11250:
      return "DISHPRO";
    case LnbPreset::kUniversal:
      break;
  }
  return "UNIVERSAL";
}

std::string SymbolRateProblem(const std::string& text) {
  uint64_t ksps = 0;
  const common::NumberStatus status = common::ParseNumber(text, 1000, 45000, &ksps);
  if (status == common::NumberStatus::kOk) return "";
  std::string problem = "'" + text + "' is not " + (status == common::NumberStatus::kNotANumber ? "a number " : "") +
                        "1000 to 45000 ksym/s";
  // dvbv5's channel files and many lists give symbols per second.
  uint64_t sps = 0;
  if (common::ParseNumber(text, 1000000, 45000000, &sps) == common::NumberStatus::kOk) {
    problem += " (sym/s? --sr is in ksym/s: " + std::to_string(sps / 1000) + ")";
  }
  return problem;
}

std::string ParseTuneChoice(const std::string& frequency, const std::string& polarity,
                            const std::string& symbolRate, const std::string& lnb, const std::string& port,
                            TuneChoice* out) {
  // Every option missing is named at once: a user should not find them one run at a time.
  std::string missing;
  for (const auto& [given, option] : {std::pair{&frequency, "--freq MHZ"}, {&polarity, "--pol H|V"}, {&symbolRate, "--sr KSYM"}}) {
    if (given->empty()) missing += std::string(missing.empty() ? "" : ", ") + option;
  }
  if (!missing.empty()) {
    const size_t last = missing.rfind(", ");
    if (last != std::string::npos) missing.replace(last, 2, " and ");
    return "missing " + missing;
  }
  TuneChoice c;
  uint64_t kHz = 0;
  // Far beyond any LNB, so that a value in the wrong unit is read and told as such.
  if (!ParseDecimal(frequency, 3, 0, uint64_t{UINT32_MAX} * 1000, &kHz)) {
    return "--freq '" + frequency + "' is not a frequency in MHz (up to three decimals, e.g. 11778.5)";
  }
  std::string pol = polarity;
  for (char& ch : pol) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The letters, and the words a dvbv5 channel file writes.
  if (pol == "H" || pol == "HORIZONTAL") {
    c.horizontal = true;
  } else if (pol == "V" || pol == "VERTICAL") {
    c.horizontal = false;
  } else if (pol == "L" || pol == "R" || pol == "LEFT" || pol == "RIGHT") {
    return "--pol '" + polarity + "' is circular: give the LNB supply it takes, H (18 V, left on most LNBs) or V (13 V, right)";
  } else {
    return "--pol '" + polarity + "' is not H or V (HORIZONTAL and VERTICAL too, as a channel file writes them)";
  }
  uint64_t ksps = 0;
  const common::NumberStatus srStatus = common::ParseNumber(symbolRate, 1000, 45000, &ksps);
  if (srStatus != common::NumberStatus::kOk) return "--sr " + SymbolRateProblem(symbolRate);
  c.symbolRate = static_cast<uint32_t>(ksps * 1000);
  if (!lnb.empty()) {
    std::string error = LnbFromText(lnb, &c.lnb);
    if (!error.empty()) return error;
  }
  if (!port.empty()) {
    const common::NumberStatus s = common::ParseNumberAs(port, 1, 4, &c.port);
    if (s != common::NumberStatus::kOk) return common::NumberProblem(s, "--port", port, 1, 4);
  }
  std::string outside = OutsideLnb(kHz, c.lnb, FrequencyUnit::kMHz, "--freq " + frequency + " MHz");
  if (!outside.empty()) return outside;
  c.frequencyKHz = static_cast<uint32_t>(kHz);
  *out = c;
  return "";
}

CardTune WhatTheCardDoes(const TuneChoice& c) {
  uint8_t request[kTuneRequestSize];
  BuildTuneRequest(c, request);
  trell::TunerLockParams block{};
  const int port = c.port != 0 ? c.port : kPluginFirstPort;
  trell::FillLockParams(block, trell::ReadTuneRequest(request), static_cast<uint8_t>(port));
  CardTune t;
  t.frequencyMHz = block.frequencyMHz;
  t.symbolRateKsps = block.symbolRateKsps;
  t.lofLowMHz = block.lofLowMHz;
  t.lofHighMHz = block.lofHighMHz;
  t.switchMHz = block.switchMHz;
  t.highBand = block.highBand != 0;
  t.lofUsedMHz = t.highBand ? block.lofHighMHz : block.lofLowMHz;
  // The tuner library's supply: polarity 1 is 13 V, 2 is 18 V.
  t.supplyVolts = block.polarity == 1 ? 13 : 18;
  t.toneOn = t.highBand;
  t.port = port;
  return t;
}

void BuildTuneRequest(const TuneChoice& c, uint8_t* request) {
  namespace at = common::views::host_contract::tune_request;
  std::memset(request, 0, kTuneRequestSize);
  Put32(request + at::kFrequencyKHz, c.frequencyKHz);
  request[at::kPolarity] = c.horizontal ? 0 : 1;  // the plug-in sends 0 as its horizontal supply
  Put32(request + at::kSymbolRate, c.symbolRate);
  Put32(request + at::kLofKHz, RequestLofKHz(c.lnb));
}

void BuildCommittedSwitch(const TuneChoice& c, uint8_t* message) {
  std::memset(message, 0, kDiseqcMessageSize);
  const CardTune card = WhatTheCardDoes(c);
  namespace at = common::views::host_contract::diseqc_message;
  message[at::kLength] = 4;
  message[at::kFraming] = 0xE0;  // command from master, no reply
  message[at::kAddress] = 0x10;  // any LNB, switcher or SMATV
  message[at::kCommand] = 0x38;  // write to port group 0 (committed switches)
  message[at::kData] =
      static_cast<uint8_t>(0xF0 | (((static_cast<unsigned>(c.port) - 1u) & 3u) << 2) | (c.horizontal ? 2 : 0) | (card.highBand ? 1 : 0));
}

}  // namespace tools::tuning
