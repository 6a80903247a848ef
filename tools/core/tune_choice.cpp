/*
 * Turns the user's tuning words into a TuneChoice, then writes that choice as the byte records the
 * plug-in takes. ParseTuneChoice stops at the first bad field and returns its message, asking
 * LofForLnb for the LOF. The two Build functions check nothing, so they rely on a choice that has
 * passed parsing and on a buffer of the full record size.
 */
#include "core/tune_choice.h"

#include <cstring>

#include "core/options.h"
#include "views/host_contract.h"

namespace hostcore {
namespace {

void Put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

// "11778" or "11778.5" MHz as kHz; false for anything else.
bool ParseMHzAsKHz(const std::string& text, uint32_t* kHz) {
  const size_t dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  unsigned long mhz = 0;
  // The limit keeps the kHz result within 32 bits: at most 2000000 * 1000 + 999, below 4294967296.
  if (!ParseUnsigned(whole, 1, 2000000, &mhz)) return false;
  unsigned long part = 0;
  if (dot != std::string::npos) {
    if (fraction.empty() || fraction.size() > 3) return false;
    // Right-padding makes the digits count in kHz: "11778.5" gives "500", so the result is 11778 *
    // 1000 + 500 = 11778500.
    fraction.resize(3, '0');
    if (!ParseUnsigned(fraction, 0, 999, &part)) return false;
  }
  *kHz = static_cast<uint32_t>(mhz * 1000 + part);
  return true;
}

}  // namespace

bool LofForLnb(const std::string& lnb, uint32_t* lofKHz) {
  if (lnb == "universal") {
    *lofKHz = 9750000;
    return true;
  }
  if (lnb == "c-band") {
    *lofKHz = 5150000;
    return true;
  }
  unsigned long mhz = 0;
  if (!ParseUnsigned(lnb, 1, 2000000, &mhz)) return false;
  *lofKHz = static_cast<uint32_t>(mhz * 1000);
  return true;
}

std::string ParseTuneChoice(const std::string& frequency, const std::string& polarity,
                            const std::string& symbolRate, const std::string& lnb, const std::string& port,
                            TuneChoice* out) {
  // Filled locally and copied out at the end, so *out keeps its old value on an error.
  TuneChoice c{};
  if (frequency.empty()) return "missing --freq MHZ";
  if (!ParseMHzAsKHz(frequency, &c.frequencyKHz)) return "bad frequency '" + frequency + "' (MHz, e.g. 11778)";
  if (polarity == "H" || polarity == "h") {
    c.horizontal = true;
  } else if (polarity == "V" || polarity == "v") {
    c.horizontal = false;
  } else {
    return polarity.empty() ? "missing --pol H|V" : "bad polarity '" + polarity + "' (H or V)";
  }
  unsigned long ksps = 0;
  if (symbolRate.empty()) return "missing --sr KSYM";
  if (!ParseUnsigned(symbolRate, 1, 2000000, &ksps)) return "bad symbol rate '" + symbolRate + "' (ksym/s, e.g. 27500)";
  c.symbolRate = static_cast<uint32_t>(ksps * 1000);
  c.lnbName = lnb.empty() ? "universal" : lnb;
  if (!LofForLnb(c.lnbName, &c.lofKHz)) {
    return "bad LNB '" + c.lnbName + "' (universal, c-band, 11250 or a LOF in MHz)";
  }
  if (!port.empty()) {
    unsigned long p = 0;
    if (!ParseUnsigned(port, 1, 4, &p)) return "bad DiSEqC port '" + port + "' (1 to 4)";
    c.port = static_cast<int>(p);
  }
  *out = c;
  return "";
}

void BuildTuneRequest(const TuneChoice& c, uint8_t* request) {
  namespace at = hostview::tune_request;
  // Bytes that no field below covers go out as zero.
  std::memset(request, 0, kTuneRequestSize);
  Put32(request + at::kFrequencyKHz, c.frequencyKHz);
  request[at::kPolarity] = c.horizontal ? 0 : 1;  // the plug-in sends 0 as its horizontal supply
  Put32(request + at::kSymbolRate, c.symbolRate);
  Put32(request + at::kLofKHz, c.lofKHz);
}

void BuildCommittedSwitch(const TuneChoice& c, uint8_t* message) {
  std::memset(message, 0, kDiseqcMessageSize);
  // A LOF typed as 9750 counts as universal too, since the test is on the number, not the name.
  const bool highBand = c.lofKHz == 9750000 && c.frequencyKHz >= 11700000;
  namespace at = hostview::diseqc_message;
  message[at::kLength] = 4;
  message[at::kFraming] = 0xE0;  // command from master, no reply
  message[at::kAddress] = 0x10;  // any LNB, switcher or SMATV
  message[at::kCommand] = 0x38;  // write to port group 0 (committed switches)
  // Port 2, horizontal, high band gives 0xF0 | 4 | 2 | 1 = 0xF7. The port must be 1 to 4 here, as
  // port - 1 fills two bits.
  message[at::kData] = static_cast<uint8_t>(0xF0 | ((c.port - 1) << 2) | (c.horizontal ? 2 : 0) | (highBand ? 1 : 0));
}

}  // namespace hostcore
