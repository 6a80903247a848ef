#include "card_session.h"

#include "common/program_text.h"
#include "console.h"
#include "signal_text.h"

namespace trellhost {
namespace {

constexpr DWORD kLockPollMs = 50;

std::string DiseqcText(uint8_t data) {
  char text[16];
  snprintf(text, sizeof text, "E0 10 38 %02X", data);
  return text;
}

std::string MHz(uint32_t kHz) {
  char text[32];
  snprintf(text, sizeof text, "%u.%03u", kHz / 1000, kHz % 1000);
  return text;
}

}  // namespace

double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

std::string UtcTimeStamp() {
  SYSTEMTIME t;
  GetSystemTime(&t);
  char text[40];
  snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
           t.wSecond, t.wMilliseconds);
  return text;
}

int CardSession::Open(const char* command, bool take) {
  CatchInterrupt();
  if (!claim_.Claim(std::string("trellhost ") + command, take)) {
    if (!claim_.error().empty()) {
      common::Print(stderr, "trellhost: %s\n", claim_.error().c_str());
      return kExitDevice;
    }
    common::Print(stderr,
                  "trellhost: the card is in use by %s: nothing done; --take takes it over (what that program "
                  "does with the card then stops)\n",
                  tools::card_use::HolderText(claim_.holder()).c_str());
    return kExitInUse;
  }
  if (!claim_.holder().what.empty()) {
    common::Print(stderr, "trellhost: taking the card over from %s\n", tools::card_use::HolderText(claim_.holder()).c_str());
  }
  if (!host_.Load() || !host_.Open()) {
    common::Print(stderr, "trellhost: %s\n", host_.error().c_str());
    return kExitDevice;
  }
  return kExitOk;
}

TuneOutcome CardSession::Tune(const Tuning& tuning) {
  TuneOutcome o;
  const tools::tuning::TuneChoice& c = tuning.choice;
  if (c.port != 0) {
    uint8_t message[tools::tuning::kDiseqcMessageSize];
    tools::tuning::BuildCommittedSwitch(c, message);
    o.diseqcSent = true;
    o.diseqcData = message[8];
    o.diseqcStatus = host_.ops().SendDiseqc(message, 0);
  }
  uint8_t request[tools::tuning::kTuneRequestSize];
  tools::tuning::BuildTuneRequest(c, request);
  const double start = NowMs();
  o.locked = host_.ops().Tune(request, 0) == 0;
  o.lockedAtAnswer = o.locked;
  // The plug-in answers after its fixed pause; a slower lock shows in the signal later.
  while (!o.locked && !Interrupted() && NowMs() - start < tuning.lockTimeoutMs) {
    Sleep(kLockPollMs);
    o.locked = host_.ReadSignal().locked;
  }
  o.lockMs = static_cast<uint32_t>(NowMs() - start);
  o.interrupted = Interrupted();
  o.signal = host_.ReadSignal();
  return o;
}

std::string TuneSummary(const Tuning& t) {
  const tools::tuning::TuneChoice& c = t.choice;
  return MHz(c.frequencyKHz) + " MHz " + (c.horizontal ? "H" : "V") + " " + std::to_string(c.symbolRate / 1000) +
         " ksym/s";
}

nlohmann::json TuneJson(const Tuning& t, const TuneOutcome& o) {
  const tools::tuning::TuneChoice& c = t.choice;
  const tools::tuning::CardTune card = tools::tuning::WhatTheCardDoes(c);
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
      {"lock_timeout_ms", t.lockTimeoutMs},
      {"signal", SignalJson(o.signal)},
  };
  if (!t.channelName.empty()) j["channel"] = {{"name", t.channelName}, {"service_id", t.serviceId}};
  return j;
}

void ReportTune(const Output& out, const Tuning& t, const TuneOutcome& o) {
  if (out.json) return;
  FILE* f = out.text;
  const tools::tuning::TuneChoice& c = t.choice;
  const tools::tuning::CardTune card = tools::tuning::WhatTheCardDoes(c);
  if (out.Says(1) && !t.channelName.empty()) common::Print(f, "channel: %s (service %u)\n", t.channelName.c_str(), t.serviceId);
  if (out.Says(1)) {
    if (o.diseqcSent) {
      common::Print(f, "diseqc: port %d (%s): %s\n", c.port, DiseqcText(o.diseqcData).c_str(),
                    o.diseqcStatus == 0 ? "sent" : "refused");
    } else {
      common::Print(f, "diseqc: none sent; the card keeps port %d\n", card.port);
    }
    if (card.switchMHz != 0) {
      common::Print(f, "lnb: %s preset (LOF %u/%u MHz, switch %u): %s band, LOF %u MHz, %d V (%s), 22 kHz tone %s\n",
                    tools::tuning::LnbName(c.lnb), card.lofLowMHz, card.lofHighMHz, card.switchMHz,
                    card.highBand ? "high" : "low", card.lofUsedMHz, card.supplyVolts,
                    c.horizontal ? "horizontal" : "vertical", card.toneOn ? "on" : "off");
    } else {
      // No band to choose: the plug-in marks every tune of such a preset high band, and the
      // tuner's tone follows that mark.
      const std::string lofs = card.lofLowMHz == card.lofHighMHz
                                   ? std::to_string(card.lofLowMHz)
                                   : std::to_string(card.lofLowMHz) + "/" + std::to_string(card.lofHighMHz);
      common::Print(f, "lnb: %s preset (LOF %s MHz, no band switch): LOF %u MHz, %d V (%s), 22 kHz tone %s (sent as high band)\n",
                    tools::tuning::LnbName(c.lnb), lofs.c_str(), card.lofUsedMHz, card.supplyVolts,
                    c.horizontal ? "horizontal" : "vertical", card.toneOn ? "on" : "off");
    }
  }
  if (o.lockedAtAnswer) {
    common::Print(f, "tune: %s: locked after %u ms (the plug-in's answer: it answers 300 ms after every tune)\n",
                  TuneSummary(t).c_str(), o.lockMs);
  } else if (o.locked) {
    common::Print(f, "tune: %s: locked after %u ms\n", TuneSummary(t).c_str(), o.lockMs);
  } else if (o.interrupted) {
    common::Print(f, "tune: %s: interrupted before the lock\n", TuneSummary(t).c_str());
  } else {
    common::Print(f, "tune: %s: no lock within %u ms\n", TuneSummary(t).c_str(), o.lockMs);
  }
  PrintSignal(f, o.signal);
  fflush(f);
}

}  // namespace trellhost
