#pragma once
// A transponder's transport stream, made packet by packet at its bit rate: PAT and PMTs
// every 100 ms, the SDT (service and provider names) every 200 ms and the NIT (the network's
// name and every transponder of the sky with its delivery parameters) every 500 ms, each
// section in packets of its own, MPEG-2 video (352x288, 25 frames/s, PCR on its PID) and MPEG-1 Layer II audio per
// program, null packets in every slot the programs leave free. Deterministic: the same
// transponder always gives the same bytes.
#include <cstdint>
#include <vector>

#include "transponder_table.h"
#include "dvb/psi/sections.h"
#include "dvb/ts/packet.h"

namespace sim::satellite {

constexpr uint64_t kClockHz = 27000000;  // the system clock PCRs count

class TsGenerator {
 public:
  // sky: the table the transponder belongs to, whose transponders the NIT lists.
  TsGenerator(const Transponder& transponder, const SatelliteTable& sky);

  // Writes the next packet of the stream.
  void NextPacket(uint8_t* packet);
  uint64_t packetsMade() const { return packetIndex_; }
  // When packet n leaves the multiplexer, in 27 MHz ticks from the first packet.
  uint64_t PacketTime(uint64_t n) const;

 private:
  struct Elementary {
    uint16_t pid;
    bool video;
    uint8_t continuity = 0;
    uint64_t framePeriod;  // 27 MHz ticks
    uint64_t nextFrame = 0;
    uint32_t frameBytes;
    std::vector<uint8_t> pes;  // the frame being sent
    size_t sent = 0;
    uint64_t lastPcr = 0;
    bool pcrSent = false;
  };
  // A table on its PID: the payloads of its packets, a section starting in each one flagged.
  struct Table {
    uint16_t pid;
    uint64_t period;  // 27 MHz ticks
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<bool> sectionStarts;
    uint8_t continuity = 0;
    uint64_t nextDue = 0;
    size_t nextPayload = 0;  // == payloads.size() between repetitions
  };

  void BuildTables(const Transponder& t, const SatelliteTable& sky);
  void AddTable(uint16_t pid, uint64_t period, const dvb::psi::Sections& sections);
  bool SendTableIfDue(uint64_t now, uint8_t* packet);
  bool SendOverduePcr(uint64_t now, uint8_t* packet);
  bool SendElementary(uint64_t now, uint8_t* packet);
  void StartFrame(Elementary& es);
  void WritePayloadPacket(Elementary& es, uint64_t now, uint8_t* packet);

  uint32_t bitRateKbps_;
  uint64_t packetIndex_ = 0;
  std::vector<Table> tables_;  // PAT first, then one PMT per program, SDT, NIT
  std::vector<Elementary> elementary_;
  size_t nextElementary_ = 0;  // round robin between streams with data due
};

}  // namespace sim::satellite
