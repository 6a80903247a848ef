// What a scan files: the old channel file's services it keeps beside the fresh ones, the
// transport streams it has filed, and its closing line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/scan/carrier.h"
#include "tools/scan/filed_streams.h"
#include "tools/scan/kept_channels.h"
#include "tools/scan/scan_totals.h"

namespace {

using dvb::dvbv5::TuningEntry;

// The defaults leave name, service and satNumber unset, so a call with only frequency,
// polarization and symbol rate stands for a transponder rather than a service. Only 'H' gives
// horizontal; any other character, a lower-case 'h' included, becomes vertical.
TuningEntry At(uint32_t frequencyKHz, char polarization, uint32_t symbolRate, const std::string& name = "",
               uint32_t serviceId = 0, int satNumber = 0) {
  TuningEntry e;
  e.name = name;
  e.frequencyKHz = frequencyKHz;
  e.polarization = polarization == 'H' ? dvb::dvbv5::Polarization::kHorizontal : dvb::dvbv5::Polarization::kVertical;
  e.symbolRate = symbolRate;
  e.lnb = "UNIVERSAL";
  e.satNumber = satNumber;
  e.serviceId = serviceId;
  return e;
}

std::vector<std::string> Names(const std::vector<TuningEntry>& entries) {
  std::vector<std::string> names;
  for (const TuningEntry& e : entries) names.push_back(e.name);
  return names;
}

TEST(Carrier, HalfWidthFollowsTheSymbolRateDownToTheCardsStep) {
  // The expected widths fit 0.675 of the symbol rate, cut to whole kHz: 27500 x 0.675 = 18562.5
  // gives 18562, and 2200 x 0.675 gives 1485. For 128000 that would be about 86 kHz, so the floor
  // of 1000 applies.
  EXPECT_EQ(tools::scan::CarrierHalfWidthKHz(27500000), 18562u);
  EXPECT_EQ(tools::scan::CarrierHalfWidthKHz(2200000), 1485u) << "short of a neighbour 3 MHz away";
  EXPECT_EQ(tools::scan::CarrierHalfWidthKHz(128000), 1000u) << "the card tunes in whole MHz";
}

// An old file with services on narrow carriers 3 MHz apart, on a wide one, on a transponder
// of another port and on one the list does not name.
const std::vector<TuningEntry> kOld = {
    At(11778000, 'V', 27500000, "old wide", 11),
    At(12607000, 'V', 2200000, "old narrow", 21),
    At(12608000, 'V', 2200000, "old narrow, 1 MHz off", 22),
    At(12610000, 'V', 2200000, "old neighbour", 31),
    At(10971000, 'H', 29700000, "old of no entry", 41),
    At(11778000, 'V', 27500000, "old of port 2", 51, 1),
};

// Each case runs a scan's results against the same old file. A transponder read whole drops the
// old services within its half width on the same polarization and port, and one cut short keeps
// them and loses its own half-read ones. The result follows the order of the scan, then that of
// the old file for what no scanned transponder claimed.
TEST(KeptChannels, FreshServicesReplaceOnlyTranspondersScannedToTheEnd) {
  using tools::scan::ScannedTransponder;
  struct Case {
    const char* what;
    // The flag in each element says whether the transponder was read to the end. It decides
    // between fresh and old services, not whether the list of fresh ones is empty.
    std::vector<ScannedTransponder> scanned;
    std::vector<std::string> names;
    // Fresh and kept together make up the names: 2 + 4 = 6 in the second case. The last count
    // takes in only scanned transponders that fell back on old services, so the interrupted scan
    // keeps 5 services and still counts 0.
    size_t fresh, kept, keptTransponders;
  } const cases[] = {
      {"every transponder whole: the old file's of other ones stay",
       {{At(11778000, 'V', 27500000), true, {At(11778000, 'V', 27500000, "wide")}},
        {At(12607000, 'V', 2200000), true, {At(12607000, 'V', 2200000, "narrow")}},
        {At(12610000, 'V', 2200000), true, {At(12610000, 'V', 2200000, "neighbour")}}},
       {"wide", "narrow", "neighbour", "old of no entry", "old of port 2"},
       3, 2, 0},
      {"a narrow carrier's tables cut short: its old services, not its neighbour's",
       {{At(11778000, 'V', 27500000), true, {At(11778000, 'V', 27500000, "wide")}},
        {At(12607000, 'V', 2200000), false, {At(12607000, 'V', 2200000, "narrow, half")}},
        {At(12610000, 'V', 2200000), true, {At(12610000, 'V', 2200000, "neighbour")}}},
       {"wide", "old narrow", "old narrow, 1 MHz off", "neighbour", "old of no entry", "old of port 2"},
       2, 4, 1},
      {"interrupted after the first: the rest of the old file stands",
       {{At(11778000, 'V', 27500000), true, {At(11778000, 'V', 27500000, "wide")}}},
       {"wide", "old narrow", "old narrow, 1 MHz off", "old neighbour", "old of no entry", "old of port 2"},
       1, 5, 0},
      {"no lock where the old file has services, half a table where it has none",
       {{At(11778000, 'V', 27500000), false, {}}, {At(12000000, 'H', 27500000), false, {At(12000000, 'H', 27500000, "new, half")}}},
       {"old wide", "new, half", "old narrow", "old narrow, 1 MHz off", "old neighbour", "old of no entry", "old of port 2"},
       1, 6, 1},
      {"a transponder whose stream was filed under another entry: nothing of its own to keep",
       {{At(12610000, 'V', 2200000), true, {}}},
       {"old wide", "old narrow", "old narrow, 1 MHz off", "old of no entry", "old of port 2"},
       0, 5, 0},
  };
  for (const Case& c : cases) {
    const tools::scan::KeptChannels k = tools::scan::KeepChannels(kOld, c.scanned);
    // The names are compared in order, so a service filed in the wrong place fails as well as one
    // lost or doubled. In the second case the old service at 12608 MHz goes with the carrier at
    // 12607, 1000 kHz off and inside its 1485, and not with the one at 12610, 2000 kHz off.
    EXPECT_EQ(Names(k.entries), c.names) << c.what;
    EXPECT_EQ(k.fresh, c.fresh) << c.what;
    EXPECT_EQ(k.kept, c.kept) << c.what;
    EXPECT_EQ(k.keptTransponders, c.keptTransponders) << c.what;
  }
}

TEST(FiledStreams, AStreamIsFiledOnceByItsNetworkAndTransportStream) {
  tools::scan::FiledStreams filed;
  filed.File({0x0001, 1100}, 3);
  // Filing the same stream again under entry 7 must not displace entry 3, which the first lookup
  // below checks.
  filed.File({0x0001, 1100}, 7);
  EXPECT_EQ(filed.FiledBy({0x0001, 1100}), 3u) << "the first entry keeps it";
  // 0 is the answer for a stream not filed, so the entry numbers handed to File have to start
  // above it.
  EXPECT_EQ(filed.FiledBy({0x0002, 1100}), 0u) << "another network's transport stream of that number";
  EXPECT_EQ(filed.FiledBy({std::nullopt, 1100}), 3u) << "no SDT or NIT: the number alone";
  EXPECT_EQ(filed.FiledBy({0x0001, 1101}), 0u);
  // The missing network matches in both directions: above, a lookup without one finds a stream
  // filed with one, and here a stream filed without one answers to network 0x0005.
  filed.File({std::nullopt, 1200}, 9);
  EXPECT_EQ(filed.FiledBy({0x0005, 1200}), 9u);
}

// The 21 entries are the 10 tuned and the 11 not receivable, which are 10 DVB-S2 and 1 out of
// band. The repeat has a clause of its own and adds nothing to that sum.
TEST(ScanTotals, TheLineSaysWhatCameOfEachEntry) {
  tools::scan::ScanTotals t;
  t.entries = 21;
  t.tuned = 10;
  t.locked = 10;
  t.whole = 9;
  t.dvbS2 = 10;
  t.outOfBand = 1;
  t.streamRepeats = 1;
  t.fresh = 16;
  EXPECT_EQ(tools::scan::TotalsLine(t, "c.conf", true),
            "scan: 21 entries: 10 tuned, 10 locked (9 with every table), 11 not receivable by this card (10 DVB-S2, 1 out "
            "of band), 1 repeat; 16 services written to c.conf");
  // Kept services join the number written, 16 + 4 = 20, and bring the bracket at the end. The
  // malformed entries get a clause but leave the 21 as it was.
  t.kept = 4;
  t.faulty = 2;
  EXPECT_EQ(tools::scan::TotalsLine(t, "c.conf", true),
            "scan: 21 entries: 10 tuned, 10 locked (9 with every table), 11 not receivable by this card (10 DVB-S2, 1 out "
            "of band), 1 repeat, 2 malformed entries passed over; 20 services written to c.conf (4 kept from the old "
            "file, of transponders this scan did not read to the end)");
  // Counts of zero drop their clauses for unreceivable, repeated and malformed entries, while
  // tuned, locked and whole are printed even at 0.
  EXPECT_EQ(tools::scan::TotalsLine(tools::scan::ScanTotals{}, "c.conf", false),
            "scan: 0 entries: 0 tuned, 0 locked (0 with every table); no services found: c.conf left as it was");
}

}  // namespace
