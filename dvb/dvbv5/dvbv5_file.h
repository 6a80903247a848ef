#pragma once
// The dvbv5 file format (the scan tables Debian's dtv-scan-tables installs, and the channel
// files dvbv5-scan writes and dvbv5-zap reads): entries "[NAME]" followed by "KEY = VALUE"
// lines. Satellite entries are read into TuningEntry; a channel file is a list of them with
// the service fields filled in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fault.h"

namespace dvb::dvbv5 {

enum class Polarization : uint8_t { kHorizontal, kVertical, kLeft, kRight };

struct TuningEntry {
  std::string name;  // "CHANNEL" in scan tables, the service name in channel files
  int line = 0;      // of the "[NAME]" line, for messages
  std::string deliverySystem = "DVBS";  // as written: DVBS, DVBS2, DVBT, ...
  uint32_t frequencyKHz = 0;            // downlink frequency (kHz for satellites, Hz for others)
  Polarization polarization = Polarization::kHorizontal;
  uint32_t symbolRate = 0;  // symbols per second
  std::string modulation;   // QPSK, PSK/8, ...; empty when not given
  std::string innerFec;     // 3/4, AUTO, ...; empty when not given
  std::string lnb;          // LNB, the name dvbv5 gives the LNB type; empty when not given
  int satNumber = -1;       // SAT_NUMBER: the DiSEqC switch input from 0; -1 when not given
  uint32_t serviceId = 0;   // SERVICE_ID; 0 when the entry names a transponder only
  std::vector<uint16_t> videoPids;
  std::vector<uint16_t> audioPids;
};

// A line that spoiled an entry (or stands before the first one).
struct EntryFault {
  common::Fault fault;
  std::string entry;  // the name of the entry it spoiled; empty when none
};

struct TuningFile {
  std::vector<TuningEntry> entries; // the whole entries, also when others are faulty
  std::vector<EntryFault> faults;   // in file order; a faulty entry is left out of entries
};

// Reads a scan table or a channel file, every whole entry of it: a fault spoils only the
// entry it is in (the rest of it up to the next [NAME] is passed over). Keys are case-blind as in libdvbv5; keys this card
// has no use for (INVERSION, ROLLOFF, PILOT, STREAM_ID, ...) are skipped. Entries of other
// delivery systems are kept, so that a scan can say why it passes them by.
TuningFile ParseTuningFile(std::string_view text);

// Empty when the card can receive the entry: DVB-S with QPSK modulation on a linear
// polarization. Otherwise why not, in a few words ("DVB-S2", "8PSK modulation").
std::string WhyNotReceivable(const TuningEntry& entry);

// The entries as a dvbv5 channel file that ParseTuningFile reads back to the same entries.
std::string WriteChannelFile(const std::vector<TuningEntry>& entries);

const char* PolarizationName(Polarization p);  // HORIZONTAL, VERTICAL, LEFT, RIGHT

}  // namespace dvb::dvbv5
