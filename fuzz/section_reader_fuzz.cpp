// Feeds the stream's table reading a stream of packets made from the input, on the table PIDs
// and a few PMT PIDs, and a capture's program filter after it. Nothing may read out of bounds;
// what the filter keeps must itself read as a stream whose PAT lists the kept program alone,
// and every table it rebuilds must be whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/stream/pid_filter.h"
#include "dvb/tables/nit.h"
#include "dvb/tables/pat.h"
#include "dvb/tables/pmt.h"
#include "dvb/tables/sdt.h"
#include "tools/stream/stream_map.h"
#include "dvb/ts/packet.h"

namespace {

constexpr size_t kPacket = dvb::ts::kPacketSize;
// The PIDs the packets go to: the fixed tables, then PMT PIDs the PAT may name.
constexpr uint16_t kPids[] = {0x0000, 0x0010, 0x0011, 0x0020, 0x0100, 0x0101, 0x1FFF, 0x0000};
constexpr uint16_t kKeptProgram = 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools::stream::StreamMap map;
  tools::stream::PidFilter filter({}, {kKeptProgram});
  tools::stream::StreamMap kept;
  std::vector<uint8_t> out;
  // Each packet: one byte choosing its PID, then up to 187 bytes of its own (the rest 0xFF).
  for (size_t at = 0; at < size;) {
    uint8_t packet[kPacket];
    std::memset(packet, 0xFF, kPacket);
    const uint8_t choice = data[at++];
    const size_t take = size - at < kPacket - 1 ? size - at : kPacket - 1;
    std::memcpy(packet + 1, data + at, take);
    at += take;
    packet[0] = dvb::ts::kSyncByte;
    const uint16_t pid = kPids[choice & 0x07];
    packet[1] = static_cast<uint8_t>((packet[1] & 0xE0) | (pid >> 8));
    packet[2] = static_cast<uint8_t>(pid);
    out.clear();
    filter.Pass(packet, map, map.Add(packet), &out);
    if (out.size() % kPacket != 0) abort();
    for (size_t i = 0; i < out.size(); i += kPacket) {
      for (const dvb::psi::Table& t : kept.Add(&out[i])) {
        if (t.pid == 0x0000 && !dvb::tables::ReadPat(*t.sections)) abort();  // a rebuilt PAT reads whole
      }
    }
  }
  for (const auto& [number, program] : kept.programs()) {
    if (number != kKeptProgram) abort();
  }
  // The readers on the input taken as sections of their own.
  const dvb::psi::Sections one = {std::vector<uint8_t>(data, data + size)};
  (void)dvb::tables::ReadPat(one);
  (void)dvb::tables::ReadPmt(one);
  (void)dvb::tables::ReadSdt(one);
  (void)dvb::tables::ReadNit(one);
  return 0;
}
