#pragma once
// A tune as the user states it (MHz, H/V, ksym/s, an LNB name or LOF, a DiSEqC port), and the
// host records that carry it to the plug-in.
#include <cstdint>
#include <string>

#include "views/host_contract.h"

namespace hostcore {

struct TuneChoice {
  uint32_t frequencyKHz;
  bool horizontal;
  uint32_t symbolRate;  // symbols per second
  uint32_t lofKHz;
  std::string lnbName;  // as the user gave it, for messages
  int port;             // 1 to 4, or 0: send no DiSEqC message
};

// frequency: MHz with up to three decimals; polarity: H or V; symbolRate: ksym/s;
// lnb: universal, c-band, 11250 or a LOF in MHz; port: "" or 1-4. Empty error on success.
std::string ParseTuneChoice(const std::string& frequency, const std::string& polarity,
                            const std::string& symbolRate, const std::string& lnb, const std::string& port,
                            TuneChoice* out);

// The LOF a preset name or number stands for, in kHz; false when it is neither.
bool LofForLnb(const std::string& lnb, uint32_t* lofKHz);

constexpr int kTuneRequestSize = hostview::tune_request::kSize;  // the plug-in reads its first 21 bytes
void BuildTuneRequest(const TuneChoice& choice, uint8_t* request);

constexpr int kDiseqcMessageSize = hostview::diseqc_message::kSize;
// A committed-switch message for the choice's port, with the band and polarization bits a
// switch expects (the high band from the universal LNB's 11700 MHz switch point).
void BuildCommittedSwitch(const TuneChoice& choice, uint8_t* message);

}  // namespace hostcore
