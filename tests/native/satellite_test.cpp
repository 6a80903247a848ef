// The simulated satellite: what its table file may say, when the tuner locks, and that every
// shipped transponder can be reached through the plug-in's own tune mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <fstream>
#include <sstream>

#include "plugin/contract/tuner_lock_params.h"
#include "plugin/core/tune_params.h"
#include "sim/models/satellite/key_script.h"
#include "sim/models/satellite/lock_rule.h"
#include "sim/models/satellite/satellite_tuner.h"
#include "sim/models/satellite/scan_table_sky.h"
#include "sim/models/satellite/transponder_table.h"
#include "common/views/lock_block.h"

namespace {

// kLockCases names these transponders by position, counting tp lines from 0, so a new tp line
// belongs at the end. Port 4 is left without an lnb line for the case that asks for it, and 11700
// sits exactly on the universal LNB's switch frequency.
const char kSky[] =
    "lnb 1 universal\n"
    "lnb 2 universal   # a second dish\n"
    "lnb 3 c-band\n"
    "tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102\n"
    "tp 10971 H 29700 1 170 150 3000 201:0x200:0x201:0x202\n"
    "tp 12188 H 27500 2 190 170 5000 301:0x300:0x301:0x302\n"
    "tp 3840 H 3000 3 140 120 1500 501:0x500:0x501:0x502\n"
    "tp 11700 V 22000 2 100 90 2000 601:0x600:0x601:0x602\n"
    "tp 12000 H 27500 2 180 160 2000 701:0x700:0x701:0x702 system=DVB-S2 modulation=8PSK fec=2/3\n"
    "tp 12100 V 27500 2 180 160 2000 711:0x710:0x711:0x712 system=DVB-S2\n";

sim::satellite::SatelliteTable Sky() {
  sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(kSky);
  EXPECT_FALSE(r.fault) << r.fault->text;
  return r.table;
}

// The LNB presets a block can carry; Write turns each into its switch frequency and oscillators.
enum class Lnb { Universal, CBand, Ku11250 };

// A LockTuner block as the tuner library receives it, built by offset.
struct Block {
  uint32_t frequencyMHz;
  uint32_t symbolRateKsps;
  Lnb lnb;
  // Set by the case, not worked out from the frequency, so that a case can ask for a high-band
  // transponder on the low band and the reverse.
  uint8_t highBand;
  uint8_t port;
  // V (1) or H (2) in an ordinary request; the cases also send 0 and 3, neither of which may lock.
  uint8_t polarity;

  // b must have room for lock_block::kSize bytes. They are cleared first, so a byte that no field
  // covers is zero and not whatever the caller's stack held.
  void Write(uint8_t* b) const {
    std::memset(b, 0, common::views::lock_block::kSize);
    uint32_t sw = 0, hi = 0, lo = 0;
    uint8_t ku = 1;
    // Frequencies are in MHz. The universal LNB changes oscillator at 11700: 11778 on the high
    // band comes out at 11778 - 10600 = 1178. C-band has one oscillator, so both entries hold 5150
    // and highBand makes no difference to it; ku = 0 marks it as not a Ku preset.
    switch (lnb) {
      case Lnb::Universal: sw = 11700; hi = 10600; lo = 9750; break;
      case Lnb::CBand: hi = lo = 5150; ku = 0; break;
      case Lnb::Ku11250: hi = 14350; lo = 11250; break;
    }
    // The initializer goes by position, and its order is not that of Block: port and ku come
    // before highBand and polarity. The last four values are all uint8_t, so a swap among them
    // would still compile and would write a different request.
    common::views::lock_block::WriteLockFields({frequencyMHz, symbolRateKsps, sw, hi, lo, port, ku, highBand, polarity}, b);
  }
};

// Values for Block::polarity, matching the V and H of the tp lines.
constexpr uint8_t V = 1, H = 2;
// Negative, so it cannot be mistaken for a position in a table. Test for it before using the
// number as an index: -1 converted to size_t is a huge value.
constexpr int kNone = -1;

struct LockCase {
  const char* what;
  Block block;
  int transponder;  // index in kSky, or kNone
};

// Most rows change one thing from a block that locks, so a failure points at one condition. The
// limits come in pairs: 2% of 27500 is 550, so 28050 and 26950 lock while 28051 does not. A
// quarter of 27500 kHz is 6.875 MHz, and with the drift added 8 MHz is still inside and 9 MHz is
// out.
const LockCase kLockCases[] = {
    {"Ku high band, exact", {11778, 27500, Lnb::Universal, 1, 1, V}, 0},
    {"Ku low band, exact", {10971, 29700, Lnb::Universal, 0, 1, H}, 1},
    {"second port", {12188, 27500, Lnb::Universal, 1, 2, H}, 2},
    {"C-band, inverted spectrum", {3840, 3000, Lnb::CBand, 1, 3, H}, 3},
    {"8 MHz above: within 27500 / 4 kHz and the LNB's drift", {11786, 27500, Lnb::Universal, 1, 1, V}, 0},
    {"8 MHz below", {11770, 27500, Lnb::Universal, 1, 1, V}, 0},
    {"9 MHz above", {11787, 27500, Lnb::Universal, 1, 1, V}, kNone},
    {"9 MHz below", {11769, 27500, Lnb::Universal, 1, 1, V}, kNone},
    {"symbol rate 2% high", {11778, 28050, Lnb::Universal, 1, 1, V}, 0},
    {"symbol rate 2% low", {11778, 26950, Lnb::Universal, 1, 1, V}, 0},
    {"symbol rate just over 2% high", {11778, 28051, Lnb::Universal, 1, 1, V}, kNone},
    {"symbol rate of another transponder", {11778, 22000, Lnb::Universal, 1, 1, V}, kNone},
    {"other polarization", {11778, 27500, Lnb::Universal, 1, 1, H}, kNone},
    {"LNB supply off (the close block)", {11778, 27500, Lnb::Universal, 1, 1, 0}, kNone},
    {"unknown polarity value", {11778, 27500, Lnb::Universal, 1, 1, 3}, kNone},
    {"wrong port", {11778, 27500, Lnb::Universal, 1, 2, V}, kNone},
    {"port without LNB", {11778, 27500, Lnb::Universal, 1, 4, V}, kNone},
    {"port 0", {11778, 27500, Lnb::Universal, 1, 0, V}, kNone},
    {"high-band transponder asked on low band", {11778, 27500, Lnb::Universal, 0, 1, V}, kNone},
    {"low-band transponder asked on high band", {10971, 29700, Lnb::Universal, 1, 1, H}, kNone},
    {"11700 MHz exactly is the high band", {11700, 22000, Lnb::Universal, 1, 2, V}, 4},
    {"11700 MHz is not in the low band", {11700, 22000, Lnb::Universal, 0, 2, V}, kNone},
    {"C-band transponder with a Ku preset", {3840, 3000, Lnb::Universal, 0, 3, H}, kNone},
    {"Ku transponder with the C-band preset", {11778, 27500, Lnb::CBand, 1, 1, V}, kNone},
    {"Ku transponder with the 11250 preset", {12188, 27500, Lnb::Ku11250, 1, 2, H}, kNone},
    {"all-zero block", {0, 0, Lnb::Universal, 0, 0, 0}, kNone},
    {"DVB-S2 8PSK: beyond the DVB-S demodulator", {12000, 27500, Lnb::Universal, 1, 2, H}, kNone},
    {"DVB-S2 QPSK likewise", {12100, 27500, Lnb::Universal, 1, 2, V}, kNone},
};

TEST(LockRule, LocksOnlyWhereFrequencyPolarizationPortAndSymbolRateMeet) {
  const sim::satellite::SatelliteTable sky = Sky();
  for (const LockCase& c : kLockCases) {
    uint8_t b[common::views::lock_block::kSize];
    c.block.Write(b);
    // The request goes through bytes, written by Write and decoded by ReadLockBlock, before the
    // rule sees it. The result is a position in sky.transponders, or empty when nothing locks.
    const std::optional<size_t> found = sim::satellite::FindLock(sky, sim::satellite::ReadLockBlock(b));
    if (c.transponder == kNone) {
      EXPECT_FALSE(found.has_value()) << c.what << ": locked to " << (found ? *found : 0);
    } else {
      // Must stop the test here: the next line dereferences found, which is undefined for an empty
      // optional.
      ASSERT_TRUE(found.has_value()) << c.what;
      EXPECT_EQ(*found, static_cast<size_t>(c.transponder)) << c.what;
    }
  }
}

// Carriers as close as a real satellite's narrow ones (2.2 Msym/s, 3 to 4 MHz apart), and
// two wide ones nearer than any real pair, listed out of frequency order so that the first
// in range is not the nearest.
const char kCrowdedSky[] =
    "lnb 1 universal\n"
    "tp 12610 V 2200 1 180 160 1000 101:0x100:0x101:0x102\n"
    "tp 12607 V 2200 1 180 160 1000 201:0x200:0x201:0x202\n"
    "tp 12604 V 2200 1 180 160 1000 301:0x300:0x301:0x302\n"
    "tp 12614 V 3000 1 180 160 1000 401:0x400:0x401:0x402\n"
    "tp 12618 V 2200 1 180 160 1000 501:0x500:0x501:0x502 system=DVB-S2\n"
    "tp 11785 V 27500 1 180 160 1000 601:0x600:0x601:0x602\n"
    "tp 11778 V 27500 1 180 160 1000 701:0x700:0x701:0x702\n"
    "tp 11791 V 27500 1 180 160 1000 801:0x800:0x801:0x802\n";

// The frequency picks among carriers whose symbol rate fits. At 12608 both 12607 and 12610 are in
// range and the one 1 MHz away wins. At 12613 the closest carrier, 12614, runs at 3000 and is
// passed over, while 12610 is 3 MHz off, so nothing locks. At 11788 the carriers 11785 and 11791
// are equally far, and the one listed first is taken.
TEST(LockRule, LocksTheNearestCarrierInRangeWhoseSymbolRateFits) {
  const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(kCrowdedSky);
  ASSERT_FALSE(r.fault) << r.fault->text;
  struct Case {
    const char* what;
    uint32_t frequencyMHz;
    uint32_t symbolRateKsps;
    // Position among the tp lines of kCrowdedSky, counted from 0, or kNone. The list is out of
    // frequency order, so 12607 is 1 and 12604 is 2.
    int transponder;
  } const cases[] = {
      {"narrow, exact, its neighbours 3 MHz either side", 12607, 2200, 1},
      {"narrow, the lower neighbour exact", 12604, 2200, 2},
      {"narrow, 1 MHz off: the nearer of two in range", 12608, 2200, 1},
      {"narrow, 1 MHz off the other way", 12609, 2200, 0},
      {"narrow, 2 MHz off, the nearer carrier of another symbol rate passed over", 12612, 2200, 0},
      {"narrow, 3 MHz off: beyond 2200 / 4 kHz and the drift", 12601, 2200, kNone},
      {"narrow, 3 MHz from one, 1 MHz from a carrier of another rate", 12613, 2200, kNone},
      {"the other rate's own carrier", 12614, 3000, 3},
      {"narrow, 2 % slow", 12607, 2156, 1},
      {"narrow, just over 2 % fast", 12607, 2245, kNone},
      {"a DVB-S2 carrier is no carrier to this demodulator", 12618, 2200, kNone},
      {"wide, exact, another 7 MHz away", 11778, 27500, 6},
      {"wide, 3 MHz from one and 4 from the other", 11781, 27500, 6},
      {"wide, 4 MHz from one and 3 from the other", 11782, 27500, 5},
      {"wide, halfway: the first of the table", 11788, 27500, 5},
      {"wide, 8 MHz above the highest", 11799, 27500, 7},
      {"wide, 9 MHz above the highest", 11800, 27500, kNone},
  };
  for (const Case& c : cases) {
    uint8_t b[common::views::lock_block::kSize];
    // Port, polarization and band stay the same in all cases and suit the whole list, which leaves
    // frequency and symbol rate to decide.
    Block{c.frequencyMHz, c.symbolRateKsps, Lnb::Universal, 1, 1, V}.Write(b);
    const std::optional<size_t> found = sim::satellite::FindLock(r.table, sim::satellite::ReadLockBlock(b));
    if (c.transponder == kNone) {
      EXPECT_FALSE(found.has_value()) << c.what << ": locked to " << (found ? r.table.transponders[*found].frequencyMHz : 0);
    } else {
      ASSERT_TRUE(found.has_value()) << c.what;
      // Compares frequencies and not positions so that a failure prints two MHz values. No
      // frequency occurs twice in kCrowdedSky, so the check is as strict.
      EXPECT_EQ(r.table.transponders[*found].frequencyMHz, r.table.transponders[c.transponder].frequencyMHz) << c.what;
    }
  }
}

// The tuner accepts 950 to 2150 MHz, both ends included. On Ku the oscillator is subtracted from
// the frequency: 10700 - 9750 = 950 passes and 10699 gives 949. On C-band it is the other way
// round: 5150 - 3000 = 2150 passes and 2999 gives 2151. With the 11250 preset on the high band,
// 14350 - 12500 = 1850 would fit the range, yet the result is empty, because a Ku oscillator has
// to lie below the frequency.
TEST(LockRule, TunerIntermediateFrequencyFollowsPresetAndBand) {
  struct Case {
    // The symbol rate is 0 in these blocks: the intermediate frequency has to come out without it.
    Block block;
    std::optional<uint32_t> ifMHz;
  } cases[] = {
      {{11778, 0, Lnb::Universal, 1, 1, V}, 1178},
      {{11778, 0, Lnb::Universal, 0, 1, V}, 2028},
      {{10700, 0, Lnb::Universal, 0, 1, V}, 950},
      {{10699, 0, Lnb::Universal, 0, 1, V}, std::nullopt},  // below the tuner's input
      {{3840, 0, Lnb::CBand, 1, 3, H}, 1310},
      {{3000, 0, Lnb::CBand, 1, 3, H}, 2150},
      {{2999, 0, Lnb::CBand, 1, 3, H}, std::nullopt},
      {{12500, 0, Lnb::Ku11250, 1, 1, H}, std::nullopt},  // 14350 above the frequency
  };
  for (const Case& c : cases) {
    uint8_t b[common::views::lock_block::kSize];
    c.block.Write(b);
    EXPECT_EQ(sim::satellite::TunerIfMHz(sim::satellite::ReadLockBlock(b)), c.ifMHz) << c.block.frequencyMHz;
  }
}

// Time is passed in as milliseconds, so the test steps over delays without sleeping, and the
// moments asked for have to follow the Lock calls they belong to.
TEST(SatelliteTuner, LockComesAfterTheDelayAndGoesWithCancelOrANewTune) {
  sim::satellite::SatelliteTable sky = Sky();
  // Set before the tuner is built from the table; the moments below are counted with 120 ms.
  sky.lockDelayMs = 120;
  sim::satellite::SatelliteTuner tuner(sky);
  uint8_t good[common::views::lock_block::kSize], bad[common::views::lock_block::kSize];
  Block{11778, 27500, Lnb::Universal, 1, 1, V}.Write(good);
  // Differs from good in polarization alone, so it reaches the tuner as a well-formed request that
  // finds no transponder.
  Block{11778, 27500, Lnb::Universal, 1, 1, H}.Write(bad);

  EXPECT_FALSE(tuner.Status(0).locked) << "nothing tuned yet";
  tuner.Lock(good, 1000);
  // Tuned at 1000 with a delay of 120, the lock appears at 1120 exactly; 1119 is the last moment
  // without it.
  EXPECT_FALSE(tuner.Status(1119).locked);
  const sim::satellite::TunerStatus s = tuner.Status(1120);
  EXPECT_TRUE(s.locked);
  EXPECT_EQ(s.strength, 200);
  EXPECT_EQ(s.quality, 180);
  // Ends the test on a null pointer, which the next line would dereference.
  ASSERT_NE(tuner.LockedTransponder(1120), nullptr);
  EXPECT_EQ(tuner.LockedTransponder(1120)->frequencyMHz, 11778u);

  tuner.Cancel();
  // Asked long after the delay would have run out, so the missing lock comes from Cancel and not
  // from waiting. Signal strength falls to 0 with it.
  EXPECT_FALSE(tuner.Status(5000).locked);
  EXPECT_EQ(tuner.Status(5000).strength, 0);

  tuner.Lock(good, 6000);
  tuner.Lock(bad, 7000);
  // The first tune would have locked at 6120. By 9000 the second has had 2000 ms, far more than
  // its delay, so the missing lock shows that it replaced the first and found nothing.
  EXPECT_FALSE(tuner.Status(9000).locked) << "a tune elsewhere drops the lock";
  tuner.Lock(good, 10000);
  EXPECT_FALSE(tuner.Status(10100).locked) << "every tune waits the delay again";
  EXPECT_TRUE(tuner.Status(10120).locked);
}

// The fade is counted from the moment of lock, not from the tune. With "fade 2000 500" and a delay
// of 100, a tune at 1000 locks at 1100, loses the signal at 1100 + 2000 = 3100 and has it back at
// 3600. The moment 60000 is there to show that the fade does not repeat while the tuner stays on
// the same tune.
TEST(SatelliteTuner, AFadeDropsTheLockAndTheStreamForItsLengthOnceAfterEachLock) {
  const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(
      "lnb 1 universal\nlock-delay-ms 100\nfade 2000 500\ntp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102\n");
  ASSERT_FALSE(r.fault) << r.fault->text;
  sim::satellite::SatelliteTuner tuner(r.table);
  uint8_t good[common::views::lock_block::kSize];
  Block{11778, 27500, Lnb::Universal, 1, 1, V}.Write(good);
  tuner.Lock(good, 1000);
  struct Moment {
    uint64_t ms;
    bool locked;
  };
  // Locked at 1100; the fade from 3100 to 3600.
  for (const Moment m : {Moment{1100, true}, Moment{3099, true}, Moment{3100, false}, Moment{3599, false},
                         Moment{3600, true}, Moment{60000, true}}) {
    EXPECT_EQ(tuner.Status(m.ms).locked, m.locked) << "at " << m.ms << " ms";
    // Status and LockedTransponder must agree at every moment asked for: during the fade there is
    // no lock to report and no transponder to stream from.
    EXPECT_EQ(tuner.LockedTransponder(m.ms) != nullptr, m.locked) << "at " << m.ms << " ms";
  }
  tuner.Lock(good, 70000);
  // The second tune locks at 70100, so 72100 is the first millisecond of its own fade.
  EXPECT_FALSE(tuner.Status(72100).locked) << "a new lock fades again";
}

struct BadLine {
  const char* line;
  const char* error;  // part of the message
};

// Each row is wrong by itself and, for tp lines, in one place, so the message can be tied to one
// rule. The row that repeats program number 101 therefore gives its second program fresh PIDs. The
// two PIDs refused by value are taken in MPEG and DVB streams: 0x1FFF marks null packets and 0x10
// carries the network information table.
const BadLine kBadLines[] = {
    {"tp 11778 X 27500 1 200 180 4000 101:0x100:0x101:0x102", "polarization"},
    {"tp 11778 V 27500 5 200 180 4000 101:0x100:0x101:0x102", "port"},
    {"tp 11778 V 27500 1 256 180 4000 101:0x100:0x101:0x102", "strength"},
    {"tp 11778 V 27500 1 200 180 4000", "missing programs"},
    {"tp 11778 V 27500 1 200 180 4000 101:0x100:0x101", "NUMBER:PMTPID"},
    {"tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x1FFF", "audio PID"},
    {"tp 11778 V 27500 1 200 180 4000 101:0x10:0x101:0x102", "PMT PID"},
    {"tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x101", "used twice"},
    {"tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102,101:0x110:0x111:0x112", "program number"},
    {"tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102 extra", "extra word 'extra' (not system=, modulation= or fec=)"},
    {"tp 11778 V 27500x 1 200 180 4000 101:0x100:0x101:0x102", "symbol rate"},
    {"tp -11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102", "frequency"},
    {"lnb 1 circular", "LNB type"},
    {"lnb 0 universal", "port"},
    {"lock-delay-ms soon", "lock delay"},
    {"fade 2000", "fade length"},
    {"transponder 11778", "unknown keyword"},
    {"service 101 Trell One", "service before any tp line"},
    {"tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102 system=DVB-S3", "system 'DVB-S3' is not one of DVB-S, DVB-S2"},
    {"tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102 fec=4/7", "fec '4/7'"},
    {"tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102 modulation=QAM", "modulation 'QAM'"},
    {"network", "missing network name"},
    {"provider  \t", "missing provider name"},
    {"network Trell \x01 Sat", "printable ASCII"},
    {"network 0123456789012345678901234567890123456789012345678901234567890123456789", "longer than 64"},
};

TEST(SatelliteTable, RejectsABadLineNamingItsNumberAndWhatIsWrong) {
  for (const BadLine& b : kBadLines) {
    // Puts the bad line fourth, after a comment, an lnb line and an empty line. The expected
    // number 4 holds if comments and empty lines are counted too, which is what an editor shows.
    const std::string text = std::string("# sky\nlnb 1 universal\n\n") + b.line + "\n";
    const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(text);
    // Stops at the first row that parses without a fault, since the checks below read r.fault.
    ASSERT_TRUE(r.fault) << b.line;
    EXPECT_EQ(r.fault->line, 4) << b.line;
    EXPECT_NE(r.fault->text.find(b.error), std::string::npos) << b.line << " gave: " << r.fault->text;
  }
}

const std::string kOneProgram = "tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102\n";

// Lines that are wrong only beside another line.
TEST(SatelliteTable, RejectsServiceLinesThatNameNoProgramAndOverfullTransponders) {
  // A service line belongs to the tp line directly above it. In the second case program 101 does
  // exist, but under the first tp line, and the service line follows the one with 201, so it is
  // refused. "Caf\xC3" ends in the middle of a two-byte UTF-8 character, and \xC2\x86 is the valid
  // encoding of a control character, so the two reach different checks.
  struct Case {
    std::string text;
    int line;
    const char* error;
  } const cases[] = {
      {"lnb 1 universal\ntp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102\nservice 102 Two\n", 3,
       "the tp line above has no program 102"},
      {"tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102\ntp 10971 H 29700 1 170 150 3000 "
       "201:0x200:0x201:0x202\nservice 101 One\n",
       3, "no program 101"},
      {kOneProgram + "service 101 text=klingon Qapla'\n", 2, "text 'klingon' is not one of iso-6937, iso-8859-1,"},
      {kOneProgram + "service 101 text=iso-8859-5 Télé\n", 2, "'Télé' has a character its text= table lacks"},
      {kOneProgram + "service 101 text=ucs-2 \n", 2, "missing service name"},
      {kOneProgram + "service 101 Caf\xC3\n", 2, "service name is not UTF-8"},
      {kOneProgram + "service 101 a\xC2\x86z\n", 2, "has a control character"},
      {kOneProgram + "service 101 text=utf-8 " + std::string(65, 'x') + "\n", 2, "service name longer than 64 bytes"},
  };
  for (const Case& c : cases) {
    const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(c.text);
    ASSERT_TRUE(r.fault) << c.text;
    // The good tp line above the bad line must not survive either, so a caller cannot go on with
    // half a sky.
    EXPECT_TRUE(r.table.transponders.empty()) << c.text << ": a spoilt table sends nothing";
    EXPECT_EQ(r.fault->line, c.line) << c.text;
    EXPECT_NE(r.fault->text.find(c.error), std::string::npos) << r.fault->text;
  }
  // Both sides of the limit of 256 programs. Program numbers run from 1 and PIDs from 0x100 in
  // steps of three, so none repeats, and the highest, 0x102 + 3 * 256 = 1026, is far below 0x1FFF.
  // That leaves the count as the one thing that can be refused.
  for (int count : {256, 257}) {
    std::string line = "lnb 1 universal\n\ntp 11778 V 27500 1 200 180 4000 ";
    for (int i = 0; i < count; ++i) {
      line += (i ? "," : "") + std::to_string(1 + i) + ":" + std::to_string(0x100 + 3 * i) + ":" +
              std::to_string(0x101 + 3 * i) + ":" + std::to_string(0x102 + 3 * i);
    }
    const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(line + "\n");
    EXPECT_EQ(!r.fault, count == 256) << count;
    // A fault is expected for 257 alone; with 256 there is no text or line to read.
    if (count == 257) {
      ASSERT_TRUE(r.fault);
      EXPECT_EQ(r.fault->line, 3);
      EXPECT_EQ(r.fault->text, "257 programs, more than the 256 a transponder carries here");
    }
  }
}

TEST(SatelliteTable, NamesServicesProvidersAndTheNetwork) {
  // Order matters in this text. A service line names a program of the tp line above it, while a
  // provider line applies to the tp lines after it, so the first transponder falls back to the
  // network name. Names lose the spaces at both ends and a trailing # comment but keep the double
  // space inside.
  const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(
      "network   Kavelo  Sky  \n"
      "tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102,102:0x110:0x111:0x112 fec=3/4\n"
      "service 102 Trell Two # the second\n"
      "provider Trell Media\n"
      "tp 12188 H 27500 2 190 170 5000 301:0x300:0x301:0x302 system=DVB-S2 modulation=8PSK\n"
      "service 301 Trell Three\n");
  ASSERT_FALSE(r.fault) << r.fault->line << ": " << r.fault->text;
  EXPECT_EQ(r.table.networkName, "Kavelo  Sky");
  const auto& tps = r.table.transponders;
  ASSERT_EQ(tps.size(), 2u);
  // Stream ids follow the order of the tp lines, starting at 1.
  EXPECT_EQ(tps[0].transportStreamId, 1);
  EXPECT_EQ(tps[1].transportStreamId, 2);
  EXPECT_EQ(tps[0].programs[0].name, "Service 101") << "unnamed: the default";
  EXPECT_EQ(tps[0].programs[0].provider, "Kavelo  Sky") << "no provider line yet: the network";
  EXPECT_EQ(tps[0].programs[1].name, "Trell Two");
  EXPECT_EQ(tps[1].programs[0].name, "Trell Three");
  EXPECT_EQ(tps[1].programs[0].provider, "Trell Media");
  EXPECT_EQ(tps[0].fec, sim::satellite::InnerFec::R3_4);
  // The first transponder names no system and counts as DVB-S, which the card receives; an unusual
  // code rate such as 3/4 does not change that.
  EXPECT_TRUE(sim::satellite::ReceivableByCard(tps[0]));
  EXPECT_EQ(tps[1].system, sim::satellite::DeliverySystem::DvbS2);
  EXPECT_EQ(tps[1].modulation, sim::satellite::Modulation::Psk8);
  EXPECT_FALSE(sim::satellite::ReceivableByCard(tps[1]));
  // Also shows that the network line is optional and has a default name.
  EXPECT_EQ(sim::satellite::ParseSatelliteTable("tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102\n").table.networkName,
            "Trell Sat");
}

// The name is kept in UTF-8 whichever table text= asks for; nameCharset records the choice beside
// it. The comparisons hold byte for byte, so this source has to stay in UTF-8.
TEST(SatelliteTable, ServiceNamesInUtf8AndTheTableTheSdtWritesThemIn) {
  const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(
      "tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102,102:0x110:0x111:0x112,103:0x120:0x121:0x122,"
      "104:0x130:0x131:0x132\n"
      "service 101 Télé\n"
      "service 102 text=iso-8859-5   Первый канал \n"
      "service 103 text=utf-8 text=x\n"
      "service 104 text=ucs-2 " + std::string(64, 'x') + "\n");
  ASSERT_FALSE(r.fault) << r.fault->line << ": " << r.fault->text;
  const auto& programs = r.table.transponders[0].programs;
  EXPECT_EQ(programs[0].name, "Télé");
  EXPECT_EQ(programs[0].nameCharset, dvb::text::Charset::kIso6937) << "the default table";
  EXPECT_EQ(programs[1].name, "Первый канал");
  EXPECT_EQ(programs[1].nameCharset, dvb::text::Charset::kIso8859_5);
  EXPECT_EQ(programs[2].name, "text=x") << "one text= only";
  EXPECT_EQ(programs[2].nameCharset, dvb::text::Charset::kUtf8);
  EXPECT_EQ(programs[3].name, std::string(64, 'x')) << "the 64 bytes are the name's, text= aside";
  EXPECT_EQ(programs[3].nameCharset, dvb::text::Charset::kUcs2);
}

TEST(SatelliteTable, ReadsFieldsCommentsAndWindowsLineEnds) {
  const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(
      "lnb 3 c-band\r\nlock-delay-ms 250 # slow demodulator\r\n"
      "tp 3840 H 3000 3 140 120 1500 501:0x500:1281:0x502,502:0x510:0x511:0x512\r\n");
  ASSERT_FALSE(r.fault) << r.fault->text;
  // The array is indexed by port - 1, so "lnb 3" fills lnb[2], and a port without a line stays
  // None.
  EXPECT_EQ(r.table.lnb[2], sim::satellite::LnbType::CBand);
  EXPECT_EQ(r.table.lnb[0], sim::satellite::LnbType::None);
  EXPECT_EQ(r.table.lockDelayMs, 250u);
  ASSERT_EQ(r.table.transponders.size(), 1u);
  const sim::satellite::Transponder& t = r.table.transponders[0];
  EXPECT_EQ(t.frequencyMHz, 3840u);
  EXPECT_EQ(t.polarization, sim::satellite::Polarization::Horizontal);
  EXPECT_EQ(t.symbolRateKsps, 3000u);
  EXPECT_EQ(t.port, 3);
  EXPECT_EQ(t.strength, 140);
  EXPECT_EQ(t.quality, 120);
  EXPECT_EQ(t.bitRateKbps, 1500u);
  ASSERT_EQ(t.programs.size(), 2u);
  EXPECT_EQ(t.programs[0].videoPid, 1281);  // decimal and hex alike
  EXPECT_EQ(t.programs[1].number, 502);
  EXPECT_EQ(t.programs[1].audioPid, 0x512);
}

// TRELL_SOURCE_DIR must be a string literal supplied by the build, since it is joined to the path
// by the compiler. A file that cannot be opened gives an empty string here, and the test using it
// then fails at its band checks at the latest.
std::string ShippedTable() {
  std::ifstream in(TRELL_SOURCE_DIR "/sim/data/transponders.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tune request a user would make for a transponder, through the plug-in's mapping.
trell::TunerLockParams PluginBlock(const sim::satellite::Transponder& t, uint8_t port) {
  trell::TuneRequestFields request{};
  // The request is in kHz and symbols per second while the table is in MHz and thousands of
  // symbols, so 11778 becomes 11778000 and 27500 becomes 27500000. Both fit in an int32_t.
  request.frequencyKHz = static_cast<int32_t>(t.frequencyMHz * 1000);
  // The request has its own numbering, 0 for horizontal and 1 for vertical, unlike the lock block,
  // where vertical is 1 and horizontal is 2.
  request.polarity = t.polarization == sim::satellite::Polarization::Horizontal ? 0 : 1;
  request.symbolRate = static_cast<int32_t>(t.symbolRateKsps * 1000);
  // A request has room for one oscillator. The Ku value is the low-band one, 9750 MHz, even for a
  // transponder above 11700, so the band has to be settled by FillLockParams.
  request.lofKHz = t.frequencyMHz < 5000 ? 5150000 : 9750000;
  trell::TunerLockParams block{};
  trell::FillLockParams(block, request, port);
  return block;
}

TEST(ShippedSatellite, EveryTransponderLocksThroughThePluginMappingAndOnlyOnItsPort) {
  const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(ShippedTable());
  ASSERT_FALSE(r.fault) << "line " << r.fault->line << ": " << r.fault->text;
  bool low = false, high = false, h = false, v = false, cband = false;
  std::set<int> ports;
  // Asks for each transponder on all four ports. It has to be found on its own port if the card
  // can receive it, and on no other, so the shipped table must not list near-identical carriers on
  // two ports.
  for (size_t i = 0; i < r.table.transponders.size(); ++i) {
    const sim::satellite::Transponder& t = r.table.transponders[i];
    low |= t.frequencyMHz >= 10700 && t.frequencyMHz < 11700;
    high |= t.frequencyMHz >= 11700;
    cband |= t.frequencyMHz < 5000;
    h |= t.polarization == sim::satellite::Polarization::Horizontal;
    v |= t.polarization == sim::satellite::Polarization::Vertical;
    ports.insert(t.port);
    for (uint8_t port = 1; port <= 4; ++port) {
      trell::TunerLockParams block = PluginBlock(t, port);
      // Reads the plug-in's struct as raw bytes, as the tuner library would, so the layout of
      // TunerLockParams has to agree with the offsets ReadLockBlock uses. A field moved on one
      // side shows up here.
      const std::optional<size_t> found =
          sim::satellite::FindLock(r.table, sim::satellite::ReadLockBlock(reinterpret_cast<const uint8_t*>(&block)));
      if (port == t.port && sim::satellite::ReceivableByCard(t)) {
        ASSERT_TRUE(found.has_value()) << t.frequencyMHz;
        // Position and not frequency: a neighbour close enough to answer in its place counts as a
        // failure, so carriers added to the shipped table need enough distance from those before
        // them.
        EXPECT_EQ(*found, i) << t.frequencyMHz;
      } else {
        // The port is converted to int because a uint8_t is streamed as a character.
        EXPECT_FALSE(found.has_value()) << t.frequencyMHz << " on port " << int(port);
      }
    }
  }
  // Keeps the shipped table varied: if its last transponder of one of these kinds were removed,
  // the loop above would still pass while covering less.
  EXPECT_TRUE(low && high && h && v && cband) << "low/high band, both polarizations and C-band";
  EXPECT_TRUE(std::any_of(r.table.transponders.begin(), r.table.transponders.end(),
                          [](const sim::satellite::Transponder& t) { return !sim::satellite::ReceivableByCard(t); }))
      << "one the card cannot receive, for the scan to report";
  EXPECT_GE(ports.size(), 3u);
}

}  // namespace

namespace {

TEST(KeyScript, ReadsPressesAndNamesABadLine) {
  // One press per line: delay in milliseconds, group, key code. Numbers may be decimal or hex, and
  // comments, empty lines and a Windows line end are accepted.
  const sim::satellite::KeyScript good = sim::satellite::ParseKeyScript("# remote\n300 0 0x1C  # 1\n\n0 1 92\r\n");
  ASSERT_FALSE(good.fault) << good.fault->text;
  ASSERT_EQ(good.presses.size(), 2u);
  EXPECT_EQ(good.presses[0].delayMs, 300u);
  EXPECT_EQ(good.presses[0].group, 0);
  EXPECT_EQ(good.presses[0].key, 0x1C);
  EXPECT_EQ(good.presses[1].group, 1);
  EXPECT_EQ(good.presses[1].key, 92);

  struct Bad {
    const char* line;
    const char* error;
  } bad[] = {{"-5 0 1", "delay"}, {"10 2 1", "group"}, {"10 0 256", "key code"},
             {"10 0", "key code"}, {"10 0 1 1", "extra"}, {"soon 0 1", "delay"}};
  for (const Bad& b : bad) {
    // A good press comes first, so the bad line is number 2 and the empty list checked below means
    // that the good press was dropped as well.
    const sim::satellite::KeyScript s = sim::satellite::ParseKeyScript(std::string("100 0 1\n") + b.line + "\n");
    ASSERT_TRUE(s.fault) << b.line;
    EXPECT_TRUE(s.presses.empty()) << b.line << ": a spoilt script presses nothing, not its first lines";
    EXPECT_EQ(s.fault->line, 2) << b.line;
    EXPECT_NE(s.fault->text.find(b.error), std::string::npos) << b.line << ": " << s.fault->text;
  }
}

}  // namespace

namespace {

// A missing file gives an empty string and no error, so callers check for that before parsing.
// Binary mode leaves line ends as they are in the file.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A real satellite's channel list as Debian's dtv-scan-tables installs it (scripts/bootstrap.sh).
TEST(ScanTableSky, HotbirdBecomesASkyWhoseDvbSTransponderLockAndWhoseDvbS2OnesDoNot) {
  const std::string text = ReadFile("/usr/share/dvb/dvb-s/Hotbird-13.0E");
  ASSERT_FALSE(text.empty()) << "dtv-scan-tables is not installed";
  // ParseSatelliteTable takes both formats, and no argument tells it which; this checks that the
  // list is recognized as a scan table.
  ASSERT_TRUE(sim::satellite::LooksLikeScanTable(text));
  const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(text);
  ASSERT_FALSE(r.fault) << "line " << r.fault->line << ": " << r.fault->text;
  // Tied to the list as installed: a list with more or fewer entries fails here before the details
  // are looked at.
  ASSERT_EQ(r.table.transponders.size(), 95u);
  const sim::satellite::Transponder& first = r.table.transponders[0];  // 10719000 kHz V 27500000 3/4
  EXPECT_EQ(first.frequencyMHz, 10719u);
  EXPECT_EQ(first.polarization, sim::satellite::Polarization::Vertical);
  EXPECT_EQ(first.symbolRateKsps, 27500u);
  EXPECT_EQ(first.fec, sim::satellite::InnerFec::R3_4);
  EXPECT_EQ(first.port, 1);
  ASSERT_EQ(first.programs.size(), 2u);
  // Program numbers come from the entry's place in the list: ten times the place, plus 1 and 2.
  // The first entry gets 11 and 12, the second 21 and 22.
  EXPECT_EQ(first.programs[0].number, 11);
  EXPECT_EQ(first.programs[1].name, "Service 12");
  size_t receivable = 0;
  for (size_t i = 0; i < r.table.transponders.size(); ++i) {
    const sim::satellite::Transponder& t = r.table.transponders[i];
    EXPECT_EQ(t.transportStreamId, i + 1);
    // Port 1 is where the Ku entries of a scan table are placed; C-band ones go to port 2.
    trell::TunerLockParams block = PluginBlock(t, 1);
    const std::optional<size_t> found = sim::satellite::FindLock(r.table, sim::satellite::ReadLockBlock(reinterpret_cast<const uint8_t*>(&block)));
    if (sim::satellite::ReceivableByCard(t)) {
      ++receivable;
      ASSERT_TRUE(found.has_value()) << t.frequencyMHz;
      // Two entries a few MHz apart on one polarization would be one transponder to the tuner.
      EXPECT_EQ(r.table.transponders[*found].frequencyMHz, t.frequencyMHz);
    } else {
      EXPECT_FALSE(found.has_value()) << t.frequencyMHz;
    }
  }
  // A loose bound that keeps the loop from passing with few or no DVB-S entries in it.
  EXPECT_GT(receivable, 30u);
  EXPECT_LT(receivable, 95u) << "Hotbird has DVB-S2 transponders too";
}

// An entry the sky cannot place costs that entry alone; the others keep their numbers.
TEST(ScanTableSky, AnEntryItCannotPlaceIsSkippedWithItsLineAndTheRestIsThere) {
  const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(
      "[first]\nFREQUENCY = 11778000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 27500000\n"
      "[in MHz]\nFREQUENCY = 12207\nPOLARIZATION = HORIZONTAL\nSYMBOL_RATE = 27500000\n"
      "[Ka]\nFREQUENCY = 19794000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 15000000\n"
      "[broken]\nFREQUENCY = 11900000\nPOLARIZATION = UP\nSYMBOL_RATE = 27500000\n"
      "[last]\nFREQUENCY = 3840000\nPOLARIZATION = HORIZONTAL\nSYMBOL_RATE = 3000000\n");
  ASSERT_FALSE(r.fault) << r.fault->line << ": " << r.fault->text;
  ASSERT_EQ(r.table.transponders.size(), 2u);
  EXPECT_EQ(r.table.transponders[0].programs[0].number, 11);
  // The malformed entry is no entry at all: the one after it is the fourth.
  EXPECT_EQ(r.table.transponders[1].frequencyMHz, 3840u);
  EXPECT_EQ(r.table.transponders[1].transportStreamId, 4);
  // The place counts skipped entries that were readable but out of range, so this one is 4 * 10 +
  // 2.
  EXPECT_EQ(r.table.transponders[1].programs[1].number, 42);
  ASSERT_EQ(r.skipped.size(), 3u);
  const int lines[] = {5, 9, 15};
  const char* errors[] = {"entry [in MHz]: FREQUENCY (kHz) 12207 is not 3000000", "entry [Ka]: FREQUENCY (kHz) 19794000",
                          "entry [broken]: "};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.skipped[i].line, lines[i]) << r.skipped[i].text;
    // rfind with position 0 looks at the start of the string alone, so this asks whether the text
    // begins with the expected words.
    EXPECT_EQ(r.skipped[i].text.rfind(errors[i], 0), 0u) << r.skipped[i].text;
  }

  const sim::satellite::ParseResult none = sim::satellite::ParseSatelliteTable("[Ka]\nFREQUENCY = 19794000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 15000000\n");
  ASSERT_TRUE(none.fault) << "a list with nothing to send is no sky";
  EXPECT_NE(none.fault->text.find("FREQUENCY (kHz) 19794000"), std::string::npos) << none.fault->text;
}

// Real lists with one entry in MHz or in the Ka band.
TEST(ScanTableSky, ListsWithEntriesOutOfRangeGiveTheRestOfTheSky) {
  struct Case {
    const char* list;
    size_t entries;
    // The exact number of entries skipped, or 0 where the test asks for at least one without
    // fixing how many.
    size_t skipped;
  } const cases[] = {{"Hispasat-30.0W", 31, 1}, {"Eutelsat-7A-7.0E", 44, 0}, {"Eutelsat-7B-7.0E", 111, 0}};
  for (const Case& c : cases) {
    const std::string text = ReadFile((std::string("/usr/share/dvb/dvb-s/") + c.list).c_str());
    ASSERT_FALSE(text.empty()) << c.list << ": dtv-scan-tables is not installed";
    const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(text);
    ASSERT_FALSE(r.fault) << c.list << " line " << r.fault->line << ": " << r.fault->text;
    EXPECT_GE(r.skipped.size(), 1u) << c.list;
    // No entry may vanish silently: what is not in the sky has to be among the skipped.
    EXPECT_EQ(r.table.transponders.size() + r.skipped.size(), c.entries) << c.list;
    if (c.skipped) EXPECT_EQ(r.skipped.size(), c.skipped) << c.list;
    for (const common::Fault& e : r.skipped) EXPECT_NE(e.text.find("FREQUENCY (kHz)"), std::string::npos) << e.text;
  }
}

TEST(ScanTableSky, ReadsTheFieldsAndNamesTheLineOfABadOne) {
  // Circular polarizations map onto the two linear ones, LEFT to horizontal and RIGHT to vertical.
  // Rounding goes to the nearest unit: 11778499 kHz becomes 11778 MHz and 27500500 symbols per
  // second become 27501 thousand. ROLLOFF is accepted without effect on what is checked, and tabs,
  // spaces and both kinds of line end are mixed on purpose.
  const sim::satellite::ParseResult good = sim::satellite::ParseSatelliteTable(
      "# a satellite\n\n[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS2\n\tFREQUENCY = 3840000\n\tPOLARIZATION = LEFT\n"
      "\tSYMBOL_RATE = 3000000\n\tMODULATION = PSK/8\n\tROLLOFF = AUTO\n[second]\r\n  FREQUENCY=11778499\r\n"
      "  POLARIZATION = RIGHT\r\n  SYMBOL_RATE = 27500500\r\n");
  ASSERT_FALSE(good.fault) << good.fault->line << ": " << good.fault->text;
  ASSERT_EQ(good.table.transponders.size(), 2u);
  const sim::satellite::Transponder& c = good.table.transponders[0];
  EXPECT_EQ(c.port, 2) << "C band on the C-band LNB";
  EXPECT_EQ(good.table.lnb[1], sim::satellite::LnbType::CBand);
  EXPECT_EQ(c.polarization, sim::satellite::Polarization::Horizontal);
  EXPECT_EQ(c.system, sim::satellite::DeliverySystem::DvbS2);
  EXPECT_EQ(c.modulation, sim::satellite::Modulation::Psk8);
  const sim::satellite::Transponder& ku = good.table.transponders[1];
  EXPECT_EQ(ku.frequencyMHz, 11778u) << "kHz rounded to MHz";
  EXPECT_EQ(ku.symbolRateKsps, 27501u);
  EXPECT_EQ(ku.polarization, sim::satellite::Polarization::Vertical);
  EXPECT_EQ(ku.system, sim::satellite::DeliverySystem::DvbS) << "DVB-S unless said";
  EXPECT_EQ(ku.programs[0].number, 21);

  // Each text holds a single entry, so skipping it leaves nothing and the reason comes back as the
  // fault. Missing or unsupported values give the line of the [name], which is 2 in the case that
  // starts with an empty line; the last two cases fail while a line is being read and give that
  // line.
  struct Case {
    const char* text;
    int line;
    const char* error;
  } const bad[] = {
      {"[A]\nFREQUENCY = 11778000\nPOLARIZATION = VERTICAL\n", 1, "has no SYMBOL_RATE"},
      {"[A]\nFREQUENCY = 117780000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 27500000\n", 1,
       "entry [A]: FREQUENCY (kHz) 117780000 is not 3000000 to 13000000"},
      {"[A]\nFREQUENCY = 11778000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 99000\n", 1, "SYMBOL_RATE 99000"},
      {"\n[T]\nDELIVERY_SYSTEM = DVBT\nFREQUENCY = 11778000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 27500000\n", 2,
       "DELIVERY_SYSTEM DVBT is not one"},
      {"[A]\nFREQUENCY = 11778000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 27500000\nMODULATION = QAM/64\n", 1,
       "MODULATION QAM/64"},
      {"[A]\nFREQUENCY = 11778000\nPOLARIZATION = VERTICAL\nSYMBOL_RATE = 27500000\nINNER_FEC = 4/7\n", 1,
       "INNER_FEC 4/7"},
      {"[A]\nFREQUENCY = -11778000\n", 2, "FREQUENCY"},
      {"[A]\nFREQUENCY 11778000\n", 2, "not KEY = VALUE"},
  };
  for (const Case& b : bad) {
    const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(b.text);
    ASSERT_TRUE(r.fault) << b.text;
    EXPECT_EQ(r.fault->line, b.line) << b.text;
    EXPECT_NE(r.fault->text.find(b.error), std::string::npos) << b.text << " gave: " << r.fault->text;
  }
  // A bracketed line further down does not make a scan table of a text that opens with the
  // simulator's own keywords.
  EXPECT_FALSE(sim::satellite::LooksLikeScanTable("# sky\nlnb 1 universal\n[not this]\n"));
}

}  // namespace
