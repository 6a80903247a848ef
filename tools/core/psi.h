#pragma once
// The program-specific information a scan and a capture summary read from a stream: the PAT,
// PMT, SDT and NIT read from their whole tables.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostcore {

using Sections = std::vector<std::vector<uint8_t>>;

struct PatEntry {
  uint16_t programNumber;  // 0 names the NIT's PID
  uint16_t pmtPid;
};
struct Pat {
  uint16_t transportStreamId;
  std::vector<PatEntry> programs;
};

struct PmtStream {
  uint8_t streamType;
  uint16_t pid;
};
struct Pmt {
  uint16_t programNumber;
  uint16_t pcrPid;
  std::vector<PmtStream> streams;
};

struct SdtService {
  uint16_t serviceId;
  uint8_t serviceType;  // 1 television, 2 radio, ...; 0 without a service descriptor
  std::string provider;  // UTF-8
  std::string name;      // UTF-8
};
struct Sdt {
  uint16_t transportStreamId;
  uint16_t originalNetworkId;
  std::vector<SdtService> services;
};

struct NitTransport {
  uint16_t transportStreamId = 0;
  uint16_t originalNetworkId = 0;
  uint32_t frequencyKHz = 0;  // 0 without a satellite delivery system descriptor
  char polarization = 0;      // 'H', 'V', 'L', 'R'; 0 without one
  uint32_t symbolRate = 0;    // symbols per second
  bool dvbS2 = false;
};
struct Nit {
  uint16_t networkId;
  std::string networkName;  // UTF-8
  std::vector<NitTransport> transports;
};

// Each reads one whole table, its sections in number order (CRC checked by the assembler);
// nothing when a section is not of the table asked for or is cut short.
std::optional<Pat> ReadPat(const Sections& table);
std::optional<Pmt> ReadPmt(const Sections& table);
std::optional<Sdt> ReadSdt(const Sections& table);  // actual transport stream only
std::optional<Nit> ReadNit(const Sections& table);  // actual network only

// A DVB text field as UTF-8: the character table byte is read (UTF-8 kept, others taken as
// Latin), control codes dropped.
std::string DvbText(const uint8_t* text, size_t length);

// What an elementary stream type is, in a word: "video", "audio", "data".
const char* StreamKind(uint8_t streamType);

}  // namespace hostcore
