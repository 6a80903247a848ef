#pragma once
// The simulated satellite as its text file describes it: the LNB on each DiSEqC port, the
// transponders, the programs each one carries and the names its tables give them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/fault.h"
#include "dvb/text/dvb_text.h"
#include "recorded_stream.h"

namespace sim::satellite {

enum class LnbType : uint8_t { None, Universal, CBand };

enum class Polarization : uint8_t { Horizontal, Vertical };

// What the uplink sends; this card's demodulator receives DVB-S with QPSK only.
enum class DeliverySystem : uint8_t { DvbS, DvbS2 };
enum class Modulation : uint8_t { Qpsk, Psk8, Apsk16, Apsk32 };
// The inner code rate, numbered as the satellite delivery system descriptor numbers it.
enum class InnerFec : uint8_t { Auto = 0, R1_2 = 1, R2_3 = 2, R3_4 = 3, R5_6 = 4, R7_8 = 5, R8_9 = 6, R3_5 = 7,
                                R4_5 = 8, R9_10 = 9 };

struct Program {
  uint16_t number;
  uint16_t pmtPid;
  uint16_t videoPid;  // also carries the program's PCR
  uint16_t audioPid;
  std::string name;      // the service name the SDT gives, UTF-8
  std::string provider;  // the service's provider in the SDT
  dvb::text::Charset nameCharset = dvb::text::Charset::kIso6937;  // the table the SDT writes the name in
};

struct Transponder {
  uint32_t frequencyMHz;
  Polarization polarization;
  uint32_t symbolRateKsps;
  uint8_t port;  // 1 to 4
  uint8_t strength;
  uint8_t quality;
  uint32_t bitRateKbps;
  std::vector<Program> programs;
  uint16_t transportStreamId = 1;  // its place in the table, from 1
  DeliverySystem system = DeliverySystem::DvbS;
  Modulation modulation = Modulation::Qpsk;
  InnerFec fec = InnerFec::Auto;
  std::optional<RecordedStream> recording;  // a tp-file line: no programs, the file's own tables
};

constexpr int kPorts = 4;
// The most programs one transponder carries here: the NIT entry naming them all stays within
// one section.
constexpr size_t kMaxProgramsPerTransponder = 256;
// What a line may say of a transponder: C band to Ku band, and the symbol rates of satellites.
constexpr uint32_t kMinFrequencyMHz = 3000;
constexpr uint32_t kMaxFrequencyMHz = 13000;
constexpr uint32_t kMinSymbolRateKsps = 100;
constexpr uint32_t kMaxSymbolRateKsps = 45000;
// A network identifier of the range kept for private use: our satellite is nobody's network.
constexpr uint16_t kNetworkId = 0xFF01;
constexpr char kDefaultNetworkName[] = "Trell Sat";
// The longest name a service descriptor or network name descriptor carries here.
constexpr size_t kMaxNameLength = 64;

struct SatelliteTable {
  LnbType lnb[kPorts] = {};  // index port - 1
  uint32_t lockDelayMs = 0;
  // The signal fades fadeAfterMs after each lock, for fadeForMs: no lock and no stream then.
  uint32_t fadeAfterMs = 0;
  uint32_t fadeForMs = 0;
  std::string networkName = kDefaultNetworkName;
  std::vector<Transponder> transponders;
};

struct ParseResult {
  SatelliteTable table;                // empty when there is a fault
  std::optional<common::Fault> fault;  // the line that spoiled the whole table
  // The entries of a dvbv5 scan table the sky leaves out, the rest of the sky being there, in
  // file order: the line of its "[" or of the line that spoiled it, "entry [NAME]: " and why.
  std::vector<common::Fault> skipped = {};
};

// Our own table format, or a dvbv5 scan table (a text whose first entry is a "[...]" line),
// read by ParseScanTableSky.
ParseResult ParseSatelliteTable(const std::string& text);

// The service name a program gets when its table names none: "Service 101".
std::string DefaultServiceName(uint16_t programNumber);

// True when this card's DVB-S demodulator can receive the transponder at all.
bool ReceivableByCard(const Transponder& t);

}  // namespace sim::satellite
