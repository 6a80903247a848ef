/*
 * Builds the record of one tune and renders it as text or JSON. MakeTuneResult derives the card's
 * side from the choice once, so both forms read the same derived values instead of working them
 * out again. The text is joined from line helpers that each end in a newline, so the lines can be
 * left out or reordered without touching separators.
 */
#include "tune_result.h"

#include <stdio.h>

#include "signal_text.h"

namespace trellhost {
namespace {

// Only the data byte varies: 0xF0 gives "E0 10 38 F0", 11 characters and the terminator, within
// the 16.
std::string DiseqcText(uint8_t data) {
  char text[16];
  snprintf(text, sizeof text, "E0 10 38 %02X", data);
  return text;
}

// "11778.000 MHz V 27500 ksym/s"
std::string TransponderText(const tools::tuning::TuneChoice& c) {
  char mhz[32];
  // The remainder is padded to three digits: 11778005 kHz gives 11778.005, where an unpadded one
  // would read 11778.5.
  snprintf(mhz, sizeof mhz, "%u.%03u", c.frequencyKHz / 1000, c.frequencyKHz % 1000);
  return std::string(mhz) + " MHz " + (c.horizontal ? "H" : "V") + " " + std::to_string(c.symbolRate / 1000) + " ksym/s";
}

std::string DiseqcLine(const TuneResult& r) {
  const TuneOutcome& o = r.outcome;
  // With no message sent, the port shown is the one WhatTheCardDoes derived, not the one in the
  // choice.
  if (!o.diseqcSent) return "diseqc: none sent; the card keeps port " + std::to_string(r.card.port) + "\n";
  return "diseqc: port " + std::to_string(r.tuning.choice.port) + " (" + DiseqcText(o.diseqcData) +
         "): " + (o.diseqcStatus == 0 ? "sent" : "refused") + "\n";
}

std::string LnbLine(const TuneResult& r) {
  const tools::tuning::CardTune& card = r.card;
  const tools::tuning::TuneChoice& c = r.tuning.choice;
  const std::string supply = std::to_string(card.supplyVolts) + " V (" + (c.horizontal ? "horizontal" : "vertical") +
                             "), 22 kHz tone " + (card.toneOn ? "on" : "off");
  const std::string preset = std::string("lnb: ") + tools::tuning::LnbName(c.lnb) + " preset (LOF ";
  // A switch of 0 marks a preset without bands. Otherwise the line names both LOFs and the band in
  // use, as in "LOF 9750/10600 MHz, switch 11700): high band, LOF 10600 MHz".
  if (card.switchMHz != 0) {
    return preset + std::to_string(card.lofLowMHz) + "/" + std::to_string(card.lofHighMHz) + " MHz, switch " +
           std::to_string(card.switchMHz) + "): " + (card.highBand ? "high" : "low") + " band, LOF " +
           std::to_string(card.lofUsedMHz) + " MHz, " + supply + "\n";
  }
  // No band to choose: the plug-in marks every tune of such a preset high band, and the
  // tuner's tone follows that mark.
  const std::string lofs = card.lofLowMHz == card.lofHighMHz
                               ? std::to_string(card.lofLowMHz)
                               : std::to_string(card.lofLowMHz) + "/" + std::to_string(card.lofHighMHz);
  return preset + lofs + " MHz, no band switch): LOF " + std::to_string(card.lofUsedMHz) + " MHz, " + supply +
         " (sent as high band)\n";
}

// The order of the tests decides the wording: a lock found at the plug-in's answer comes first
// because its time needs the explanation, and a lock wins over an interruption.
std::string LockLine(const TuneResult& r) {
  const TuneOutcome& o = r.outcome;
  const std::string head = "tune: " + TransponderText(r.tuning.choice) + ": ";
  const std::string after = std::to_string(o.lockMs) + " ms";
  if (o.lockedAtAnswer) return head + "locked after " + after + " (the plug-in's answer: it answers 300 ms after every tune)\n";
  if (o.locked) return head + "locked after " + after + "\n";
  if (o.interrupted) return head + "interrupted before the lock\n";
  return head + "no lock within " + after + "\n";
}

}  // namespace

TuneResult MakeTuneResult(const Tuning& tuning, const TuneOutcome& outcome) {
  // Filled by position, so the order must follow the fields of TuneResult.
  return TuneResult{tuning, tools::tuning::WhatTheCardDoes(tuning.choice), outcome};
}

std::string TuneText(const TuneResult& r, bool brief) {
  std::string text;
  if (!brief) {
    const Tuning& t = r.tuning;
    if (!t.channelName.empty()) text += "channel: " + t.channelName + " (service " + std::to_string(t.serviceId) + ")\n";
    text += DiseqcLine(r) + LnbLine(r);
  }
  return text + LockLine(r) + SignalText(r.outcome.signal) + "\n";
}

nlohmann::json TuneJson(const TuneResult& r) {
  const tools::tuning::TuneChoice& c = r.tuning.choice;
  const tools::tuning::CardTune& card = r.card;
  const TuneOutcome& o = r.outcome;
  // "band" is filled in even where "switch_mhz" is 0 and the text says there is no band switch.
  // "diseqc" is null when no message was sent, so a refused message, with "sent" false, stays
  // distinct from none.
  nlohmann::json j = {
      {"frequency_khz", c.frequencyKHz},
      {"polarization", c.horizontal ? "H" : "V"},
      {"symbol_rate", c.symbolRate},
      {"lnb",
       {{"preset", tools::tuning::LnbName(c.lnb)},
        {"lof_low_mhz", card.lofLowMHz},
        {"lof_high_mhz", card.lofHighMHz},
        {"switch_mhz", card.switchMHz},
        {"band", card.highBand ? "high" : "low"},
        {"lof_used_mhz", card.lofUsedMHz},
        {"supply_volts", card.supplyVolts},
        {"tone_22khz", card.toneOn}}},
      {"port", card.port},
      {"diseqc", o.diseqcSent ? nlohmann::json{{"message", DiseqcText(o.diseqcData)}, {"sent", o.diseqcStatus == 0}}
                              : nlohmann::json(nullptr)},
      {"locked", o.locked},
      {"lock_ms", o.lockMs},
      {"lock_timeout_ms", r.tuning.lockTimeoutMs},
      {"signal", SignalJson(o.signal)},
  };
  // Without a channel name the key is absent, not null.
  if (!r.tuning.channelName.empty()) j["channel"] = {{"name", r.tuning.channelName}, {"service_id", r.tuning.serviceId}};
  return j;
}

}  // namespace trellhost
