// Whether the tables a scan read are those of the transponder it tuned: the NIT's delivery
// descriptor places the transport stream, within the tuned carrier's half-width.
#include <gtest/gtest.h>

#include "tools/stream/stream_map.h"
#include "tools/stream/transponder_tables.h"
#include "sim/models/satellite/scan_table_sky.h"
#include "sim/models/satellite/ts_generator.h"

namespace {

// Narrow carriers 3 MHz apart and two wide ones, as a list gives them.
const char kList[] =
    "[A]\nFREQUENCY = 12607000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 2200000\n"
    "[B]\nFREQUENCY = 12610000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 2200000\n"
    "[C]\nFREQUENCY = 11778000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 27500000\n"
    "[D]\nFREQUENCY = 11817000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 27500000\n";

// Feeds generated 188-byte packets into a fresh map until it holds both an SDT and a NIT. The cap
// of 20000 packets keeps a stream that never yields one of them from hanging the test; the map
// then comes back without it.
tools::stream::StreamMap TablesOf(const sim::satellite::SatelliteTable& sky, size_t transponder) {
  sim::satellite::TsGenerator gen(sky.transponders[transponder], sky);
  tools::stream::StreamMap map;
  uint8_t packet[188];
  for (int i = 0; i < 20000 && !(map.sdt() && map.nit()); ++i) {
    gen.NextPacket(packet);
    map.Add(packet);
  }
  return map;
}

// Each case pairs the tables of one transponder with a separately chosen tuning, so a mismatch
// needs no faulty stream. The half-width is symbol rate * 1.35 / 2: 1485 kHz at 2200000, so 1400
// kHz off passes and 1600 fails; 18562.5 kHz at 27500000, so 18 MHz passes and 19 fails.
TEST(TransponderTables, TheNitPlacesTheStreamWithinTheTunedCarriersHalfWidth) {
  const sim::satellite::ParseResult sky = sim::satellite::ParseScanTableSky(kList);
  // Stops here on a parse fault, since the cases index the parsed transponders.
  ASSERT_FALSE(sky.fault) << sky.fault->text;
  struct Case {
    const char* what;
    // Index in the order of kList, from 0 for [A].
    size_t stream;  // the transponder whose tables came
    uint32_t tunedKHz;
    uint32_t symbolRate;
    bool horizontal;
    bool ours;
  } const cases[] = {
      {"narrow, where it is", 1, 12610000, 2200000, false, true},
      {"narrow, its neighbour's tables 3 MHz off", 1, 12607000, 2200000, false, false},
      {"narrow, the neighbour the other way", 0, 12610000, 2200000, false, false},
      {"narrow, 1.4 MHz off: within 2200 * 1.35 / 2 kHz", 1, 12611400, 2200000, false, true},
      {"narrow, 1.6 MHz off", 1, 12611600, 2200000, false, false},
      {"wide, 18 MHz off: within its half-width", 2, 11796000, 27500000, false, true},
      {"wide, 19 MHz off", 2, 11797000, 27500000, false, false},
      {"wide, other polarization", 2, 11778000, 27500000, true, false},
  };
  for (const Case& c : cases) {
    const tools::stream::StreamMap map = TablesOf(sky.table, c.stream);
    tools::tuning::TuneChoice tuned;
    tuned.frequencyKHz = c.tunedKHz;
    tuned.symbolRate = c.symbolRate;
    tuned.horizontal = c.horizontal;
    const tools::stream::TransponderTables t = tools::stream::JudgeTables(map, tuned);
    EXPECT_EQ(t.otherTransponder.empty(), c.ours) << c.what << ": " << t.otherTransponder;
    // Having both tables is not enough: those of another transponder must leave the result
    // incomplete.
    EXPECT_EQ(t.complete, c.ours) << c.what;
    // The placed frequency comes from the stream's own tables, so it stays the same however far
    // off the tuning is.
    EXPECT_EQ(t.placedKHz, sky.table.transponders[c.stream].frequencyMHz * 1000) << c.what;
    EXPECT_EQ(t.originalNetworkId, std::optional<uint16_t>(sim::satellite::kNetworkId)) << c.what;
  }
}

}  // namespace
