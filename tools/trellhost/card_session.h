#pragma once
// A card opened for one subcommand, and a tune on it: the DiSEqC port, the plug-in's Tune,
// then the signal polled until the lock or the lock timeout, Ctrl+C heard throughout.
#include <nlohmann/json.hpp>

#include <stdint.h>

#include <string>

#include "tools/card_use/card_claim.h"
#include "cli_options.h"
#include "commands.h"
#include "plugin_host.h"

namespace trellhost {

struct TuneOutcome {
  bool diseqcSent = false;  // a message was sent (a --port was given)
  int32_t diseqcStatus = 0;
  uint8_t diseqcData = 0;
  bool locked = false;
  bool lockedAtAnswer = false;  // Tune itself reported the lock: lockMs is its fixed wait, not the lock's time
  uint32_t lockMs = 0;      // from the Tune call to the lock, or to giving up
  bool interrupted = false;
  Signal signal{};
};

class CardSession {
 public:
  // Claims the card for `command` (another of our tools using it refuses, unless take), loads
  // the plug-in and opens the card, printing why not; kExitOk, kExitInUse or kExitDevice.
  int Open(const char* command, bool take);
  TuneOutcome Tune(const Tuning& tuning);
  PluginHost& host() { return host_; }
  const tools::card_use::CardClaim& claim() const { return claim_; }

 private:
  // Claimed before the plug-in opens the card and let go after it closes it.
  tools::card_use::CardClaim claim_;
  PluginHost host_;
};

// Milliseconds of the high-resolution counter, and the wall clock as ISO 8601 UTC.
double NowMs();
std::string UtcTimeStamp();

}  // namespace trellhost
