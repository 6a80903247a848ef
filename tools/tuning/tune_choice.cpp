/*
 * Reads tuning options from text, joins them into a checked TuneChoice and builds the host records
 * for it. The text readers and ChoiceFromOptions return an empty string on success and write their
 * output only then; otherwise they return the message for the user. What the card will do is not
 * worked out here a second time: the request is built as for the plug-in and run through the
 * plug-in's own lock-block code. The switch message takes its band bit from that result, so it
 * agrees with the tune.
 */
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

// Copies bytes, so the field's offset need not be aligned; the value goes in the machine's own
// byte order.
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

// Names and LOFs are matched as whole lowercase words, so "9750" is accepted but "9750.0" is not.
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
    // Parsing only picks the wording: "10000" is a LOF without a preset, while a word that is no
    // number is an unknown LNB.
    const bool number = common::ParseNumber(t, 1, UINT32_MAX, &mhz) == common::NumberStatus::kOk;
    return "'" + text + "' is " + (number ? "a LOF the card has no preset for" : "not an LNB the card knows") +
           ": use universal (LOF 9750/10600, switch 11700), c-band (5150) or 11250 (11250/14350)";
  }
  return "";
}

// LnbFromText accepts each of these names, so one printed in a hint can be typed back as it
// stands.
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

// These must also stay among the words LnbFromText knows, whatever their case, so that a written
// channel file can be read again.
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

std::string SymbolRateFromText(const std::string& text, uint32_t* ksps) {
  const common::NumberStatus status = common::ParseNumberAs(text, 1000, 45000, ksps);
  if (status == common::NumberStatus::kOk) return "";
  std::string problem = common::NumberProblem(status, "", text, 1000, 45000, "ksym/s");
  // dvbv5's channel files and many lists give symbols per second.
  uint64_t sps = 0;
  // Only a hint: 27500000 is still refused, but the message adds that it would be 27500 in ksym/s.
  if (common::ParseNumber(text, 1000000, 45000000, &sps) == common::NumberStatus::kOk) {
    problem += " (sym/s? --sr is in ksym/s: " + std::to_string(sps / 1000) + ")";
  }
  return problem;
}

std::string PolarizationFromText(const std::string& text, Polarization* out) {
  // Matching uses an uppercase copy, so the messages can quote the word as the user typed it.
  std::string word = text;
  for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The letters, and the words a dvbv5 channel file writes.
  if (word == "H" || word == "HORIZONTAL") {
    *out = Polarization::kHorizontal;
  } else if (word == "V" || word == "VERTICAL") {
    *out = Polarization::kVertical;
  } else if (word == "L" || word == "R" || word == "LEFT" || word == "RIGHT") {
    return "'" + text + "' is circular: give the LNB supply it takes, H (18 V, left on most LNBs) or V (13 V, right)";
  } else {
    return "'" + text + "' is not H or V (HORIZONTAL and VERTICAL too, as a channel file writes them)";
  }
  return "";
}

std::string ChoiceFromOptions(const TuneOptions& o, TuneChoice* out) {
  // Every option missing is named at once: a user should not find them one run at a time.
  std::string missing;
  for (const auto& [given, option] : {std::pair{o.frequencyKHz.has_value(), "--freq MHZ"},
                                      {o.polarization.has_value(), "--pol H|V"},
                                      {o.symbolRateKsps.has_value(), "--sr KSYM"}}) {
    if (!given) missing += std::string(missing.empty() ? "" : ", ") + option;
  }
  if (!missing.empty()) {
    // Turns the last comma into "and": with nothing given, the text is "missing --freq MHZ, --pol
    // H|V and --sr KSYM".
    const size_t last = missing.rfind(", ");
    if (last != std::string::npos) missing.replace(last, 2, " and ");
    return "missing " + missing;
  }
  // Built apart from *out, so a refused frequency leaves the caller's choice as it was. The
  // optionals read without a test below are the three just found present.
  TuneChoice c;
  c.horizontal = *o.polarization == Polarization::kHorizontal;
  c.symbolRate = *o.symbolRateKsps * 1000;
  c.lnb = o.lnb.value_or(LnbPreset::kUniversal);
  c.port = o.port.value_or(0);
  const std::string given = "--freq " + common::DecimalText(*o.frequencyKHz, 3) + " MHz";
  std::string outside = OutsideLnb(*o.frequencyKHz, c.lnb, FrequencyUnit::kMHz, given);
  if (!outside.empty()) return outside;
  // Narrowed only after the band check: the highest frequency let through is 12750000 kHz, which
  // fits 32 bits.
  c.frequencyKHz = static_cast<uint32_t>(*o.frequencyKHz);
  *out = c;
  return "";
}

// Passes the choice through the request's bytes rather than straight to the lock block, so the LOF
// picks the preset here just as it does for a real tune.
CardTune WhatTheCardDoes(const TuneChoice& c) {
  uint8_t request[kTuneRequestSize];
  BuildTuneRequest(c, request);
  trell::TunerLockParams block{};
  // Port 0 means no DiSEqC message, so the plug-in's starting port applies, and the returned port
  // is then 1, not 0.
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
  // The tone has no field of its own in this calculation; it follows the band.
  t.toneOn = t.highBand;
  t.port = port;
  return t;
}

// The buffer must hold kTuneRequestSize bytes. It is cleared first, so fields not set here go out
// as zero.
void BuildTuneRequest(const TuneChoice& c, uint8_t* request) {
  namespace at = common::views::host_contract::tune_request;
  std::memset(request, 0, kTuneRequestSize);
  Put32(request + at::kFrequencyKHz, c.frequencyKHz);
  request[at::kPolarity] = c.horizontal ? 0 : 1;  // the plug-in sends 0 as its horizontal supply
  Put32(request + at::kSymbolRate, c.symbolRate);
  // The preset travels only as this LOF, so a new preset needs its own value in RequestLofKHz or
  // it would be sent as universal.
  Put32(request + at::kLofKHz, RequestLofKHz(c.lnb));
}

// Needs a port from 1 to 4, since the port is sent counted from 0; a choice with port 0 calls for
// no message. The buffer must hold kDiseqcMessageSize bytes.
void BuildCommittedSwitch(const TuneChoice& c, uint8_t* message) {
  std::memset(message, 0, kDiseqcMessageSize);
  const CardTune card = WhatTheCardDoes(c);
  namespace at = common::views::host_contract::diseqc_message;
  // Counts the four bytes that follow: framing, address, command and data.
  message[at::kLength] = 4;
  message[at::kFraming] = 0xE0;  // command from master, no reply
  message[at::kAddress] = 0x10;  // any LNB, switcher or SMATV
  message[at::kCommand] = 0x38;  // write to port group 0 (committed switches)
  // The high four bits are set so that the switch takes all four low ones: two for the port, one
  // for horizontal, one for the high band. Port 2, horizontal, high band gives 0xF0 | 4 | 2 | 1 =
  // 0xF7.
  message[at::kData] =
      static_cast<uint8_t>(0xF0 | (((static_cast<unsigned>(c.port) - 1u) & 3u) << 2) | (c.horizontal ? 2 : 0) | (card.highBand ? 1 : 0));
}

}  // namespace tools::tuning
