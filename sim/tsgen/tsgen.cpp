// tsgen: writes the stream of one transponder of a satellite table, as the simulated card
// sends it from the moment of lock: the reference a capture is compared with, and a sample
// stream for any other reader.
//   tsgen TABLE FREQ_MHZ PACKETS OUT.ts [--no-null]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "transponder_table.h"
#include "ts_generator.h"

int main(int argc, char** argv) {
  const bool noNull = argc == 6 && std::strcmp(argv[5], "--no-null") == 0;
  if (argc != 5 && !noNull) {
    std::fprintf(stderr, "usage: tsgen TABLE FREQ_MHZ PACKETS OUT.ts [--no-null]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "tsgen: cannot read %s\n", argv[1]);
    return 1;
  }
  const sat::ParseResult table = sat::ParseSatelliteTable(text.str());
  if (!table.ok) {
    std::fprintf(stderr, "tsgen: %s line %d: %s\n", argv[1], table.errorLine, table.error.c_str());
    return 1;
  }
  const unsigned long frequency = std::strtoul(argv[2], nullptr, 10);
  const unsigned long packets = std::strtoul(argv[3], nullptr, 10);
  const sat::Transponder* found = nullptr;
  for (const sat::Transponder& t : table.table.transponders) {
    if (t.frequencyMHz == frequency) found = &t;
  }
  if (!found) {
    std::fprintf(stderr, "tsgen: no transponder at %lu MHz in %s\n", frequency, argv[1]);
    return 1;
  }
  std::ofstream out(argv[4], std::ios::binary);
  sat::TsGenerator generator(*found);
  uint8_t packet[tsview::kPacketSize];
  for (unsigned long written = 0; written < packets;) {
    generator.NextPacket(packet);
    const uint16_t pid = static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
    if (noNull && pid == tsview::kNullPid) continue;
    out.write(reinterpret_cast<const char*>(packet), sizeof packet);
    ++written;
  }
  out.close();
  if (!out) {
    std::fprintf(stderr, "tsgen: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
