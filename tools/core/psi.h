#pragma once
// The program-specific information a scan and a capture summary read from a stream: table
// sections put together from packets, and the PAT, PMT, SDT and NIT read from them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hostcore {

constexpr uint16_t kPatPid = 0x0000;
constexpr uint16_t kNitPid = 0x0010;
constexpr uint16_t kSdtPid = 0x0011;

// Gathers the sections of one PID from its packets; sections whose CRC fails are dropped.
class SectionAssembler {
 public:
  // Takes one 188-byte packet of this assembler's PID; returns the sections it completed.
  std::vector<std::vector<uint8_t>> Add(const uint8_t* packet);

 private:
  void Feed(const uint8_t* data, size_t length, std::vector<std::vector<uint8_t>>* done);

  std::vector<uint8_t> pending_;
  bool inSection_ = false;
  uint8_t lastCounter_ = 0xFF;
};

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
  uint16_t transportStreamId;
  uint32_t frequencyKHz;  // 0 without a satellite delivery system descriptor
  char polarization;      // 'H', 'V', 'L', 'R'; 0 without one
  uint32_t symbolRate;    // symbols per second
  bool dvbS2;
};
struct Nit {
  uint16_t networkId;
  std::string networkName;  // UTF-8
  std::vector<NitTransport> transports;
};

// Each reads one whole section (CRC checked by the assembler); nothing when it is not the
// table asked for or is cut short.
std::optional<Pat> ReadPat(const std::vector<uint8_t>& section);
std::optional<Pmt> ReadPmt(const std::vector<uint8_t>& section);
std::optional<Sdt> ReadSdt(const std::vector<uint8_t>& section);  // actual transport stream only
std::optional<Nit> ReadNit(const std::vector<uint8_t>& section);  // actual network only

// A DVB text field as UTF-8: the character table byte is read (UTF-8 kept, others taken as
// Latin), control codes dropped.
std::string DvbText(const uint8_t* text, size_t length);

// What an elementary stream type is, in a word: "video", "audio", "data".
const char* StreamKind(uint8_t streamType);

}  // namespace hostcore
