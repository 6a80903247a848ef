#pragma once
// What this card's demodulator receives at all: DVB-S with QPSK. One rule for the tools, which
// skip what it cannot receive, and for the simulated satellite, which never locks on it.
// Names as dvbv5 files spell them ("DVBS", "DVBS2"; "QPSK", "PSK/8", ...).
#include <string>

namespace common {

// Empty when receivable, else why not: "delivery system DVBS2", "modulation PSK/8". An empty
// modulation is the system's default, QPSK for DVB-S.
std::string WhyCardCannotReceive(const std::string& deliverySystem, const std::string& modulation);

}  // namespace common
