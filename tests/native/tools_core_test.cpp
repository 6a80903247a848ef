// The host tool's pure parts: its command line, the records it hands the plug-in, and the
// stream statistics it reports after a capture.
#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "dvb/dvbv5/dvbv5_file.h"
#include "tools/tuning/channel_choice.h"
#include "tools/i2ctext/eeprom_identity.h"
#include "tools/i2ctext/i2c_text.h"
#include "tools/tuning/lnb_range.h"
#include "tools/tuning/scan_list.h"
#include "tools/tuning/signal_line.h"
#include "tools/stream/ts_stats.h"
#include "tools/tuning/tune_choice.h"
#include "sim/models/satellite/transponder_table.h"
#include "tools/trellhost/cli_options.h"

namespace {

// Reads a 32-bit word in host byte order through memcpy, because the request keeps some words at
// offsets such as 13 and 17, where a pointer cast would be a misaligned access.
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The tuning words read as trellhost's command line reads them, then made a choice; what is
// wrong in the words the tool says it. An empty word is an option not given.
std::string ChoiceFromWords(const char* freq, const char* pol, const char* sr, const char* lnb, const char* port,
                            tools::tuning::TuneChoice* out) {
  // A new parser and new arguments for each call, so no option given in one case can linger into
  // the next.
  CLI::App app;
  trellhost::TuneArgs args;
  trellhost::AddTuneOptions(&app, &args);
  std::vector<std::string> words;  // CLI11 takes them last first
  // Walks the options backwards and pushes the value before its name. Read from the end, as CLI11
  // does, the vector becomes --freq 11778 --pol V and so on.
  for (const auto& [option, value] : {std::pair{"--port", port}, {"--lnb", lnb}, {"--sr", sr}, {"--pol", pol}, {"--freq", freq}}) {
    if (*value == 0) continue;
    words.emplace_back(value);
    words.emplace_back(option);
  }
  try {
    app.parse(words);
  } catch (const CLI::ParseError& e) {
    // A parser error comes back through the same string as a bad value, so callers check one
    // result whichever stage refused the words.
    return e.what();
  }
  // An empty string means success. Only then should the caller rely on what was written to out.
  return tools::tuning::ChoiceFromOptions(args.options, out);
}

TEST(TuneChoice, UserUnitsBecomeThePackedTuneRequest) {
  struct Case {
    const char *freq, *pol, *sr, *lnb;
    // In kHz, a thousand times the option's MHz, so three decimals are exact: 12500.25 becomes
    // 12500250.
    uint32_t frequencyKHz;
    uint8_t polarity;  // the request's byte
    uint32_t symbolRate;
    // The preset's lower LOF, not necessarily the one typed. Typing 10600 selects the universal
    // preset, and the request then carries 9750000.
    uint32_t lofKHz;
  } cases[] = {
      {"11778", "V", "27500", "", 11778000, 1, 27500000, 9750000},
      {"10971.5", "h", "29700", "universal", 10971500, 0, 29700000, 9750000},
      {"3840", "H", "3000", "c-band", 3840000, 0, 3000000, 5150000},
      {"12500.25", "v", "22000", "11250", 12500250, 1, 22000000, 11250000},
      {"11000", "H", "1000", "10600", 11000000, 0, 1000000, 9750000},  // a LOF of the universal preset
      {"3840", "H", "3000", "C-BAND", 3840000, 0, 3000000, 5150000},     // dvbv5's name
      {"11778", "VERTICAL", "27500", "", 11778000, 1, 27500000, 9750000},  // a channel file's words
      {"10971.5", "horizontal", "29700", "", 10971500, 0, 29700000, 9750000},
  };
  for (const Case& c : cases) {
    tools::tuning::TuneChoice choice;
    ASSERT_EQ(ChoiceFromWords(c.freq, c.pol, c.sr, c.lnb, "", &choice), "") << c.freq;
    uint8_t request[tools::tuning::kTuneRequestSize];
    // Filled with a non-zero pattern first, so a byte that BuildTuneRequest leaves unwritten fails
    // the zero checks below instead of passing by luck.
    std::memset(request, 0xEE, sizeof request);
    tools::tuning::BuildTuneRequest(choice, request);
    // The record is packed: frequency at 8 to 11, polarity at 12, symbol rate at 13 to 16 and LOF
    // at 17 to 20. Padding between them would shift each later field.
    EXPECT_EQ(U32(request + 8), c.frequencyKHz) << c.freq;
    EXPECT_EQ(request[12], c.polarity) << c.freq;
    EXPECT_EQ(U32(request + 13), c.symbolRate) << c.freq;  // unaligned, as the record packs it
    EXPECT_EQ(U32(request + 17), c.lofKHz) << c.freq;
    // These are the bytes outside the four fields, the eight in front and the one after the LOF.
    // They have to be zero whatever the choice.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 21}) EXPECT_EQ(request[i], 0) << "byte " << i;
  }
}

TEST(TuneChoice, RefusesWhatIsNotATuneWithAMessage) {
  struct Case {
    // A piece of the message is enough, so wording around it may change, but the option's name and
    // the user's own text are part of most pieces and have to stay.
    const char *freq, *pol, *sr, *lnb, *port, *errorPart;
  } cases[] = {
      {"", "V", "27500", "", "", "missing --freq"},
      {"11778.1234", "V", "27500", "", "", "--freq: '11778.1234' is not a frequency in MHz (up to three decimals"},
      {"11778.", "V", "27500", "", "", "--freq: '11778.'"},
      {"abc", "V", "27500", "", "", "--freq: 'abc'"},
      {"0x2E02", "V", "27500", "", "", "--freq: '0x2E02'"},
      {"11778", "", "27500", "", "", "missing --pol"},
      // Every missing option at once, not one a run.
      {"11778", "", "", "", "", "missing --pol H|V and --sr KSYM"},
      {"", "", "", "", "", "missing --freq MHZ, --pol H|V and --sr KSYM"},
      {"11778", "L", "27500", "", "", "--pol: 'L' is circular: give the LNB supply it takes, H (18 V"},
      {"11778", "RIGHT", "27500", "", "", "--pol: 'RIGHT' is circular"},
      {"11778", "X", "27500", "", "", "--pol: 'X' is not H or V (HORIZONTAL and VERTICAL too"},
      {"11778", "VERT", "27500", "", "", "--pol: 'VERT' is not H or V"},
      {"11778", "V", "", "", "", "missing --sr"},
      {"11778", "V", "27.5", "", "", "--sr: '27.5' is not a number (1000 to 45000 ksym/s)"},
      {"11778", "V", "999", "", "", "--sr: '999' is not 1000 to 45000 ksym/s"},
      {"11778", "V", "27500000", "", "", "--sr: '27500000' is not 1000 to 45000 ksym/s (sym/s? --sr is in ksym/s: 27500)"},
      {"11778", "V", "45000001", "", "", "--sr: '45000001' is not 1000 to 45000 ksym/s"},
      {"11778", "V", "27500", "ku", "", "--lnb: 'ku' is not an LNB the card knows: use universal"},
      {"11778", "V", "27500", "10750", "", "--lnb: '10750' is a LOF the card has no preset for: use universal"},
      {"11778", "V", "27500", "1", "", "'1' is a LOF the card has no preset for"},
      {"11778", "V", "27500", "", "0", "--port: '0' is not 1 to 4"},
      {"11778", "V", "27500", "", "5", "--port: '5' is not 1 to 4"},
  };
  for (const Case& c : cases) {
    tools::tuning::TuneChoice choice;
    const std::string error = ChoiceFromWords(c.freq, c.pol, c.sr, c.lnb, c.port, &choice);
    // The position is compared with npos rather than the strings with each other, and the full
    // message is printed on failure so that the difference is visible.
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.freq << "/" << c.pol << " gave '" << error << "'";
  }
}

// A frequency the LNB preset cannot bring to the tuner is refused with the preset's range, the
// preset that would take it, and the unit when the value is a thousand times off.
TEST(TuneChoice, RefusesAFrequencyOutsideWhatTheLnbReceives) {
  struct Case {
    const char *freq, *lnb;
    // Both ends of a range belong to it: 10700 and 12750 pass, while 10699.999 and 12750.001, one
    // kHz further, are refused.
    const char* errorPart;  // "": accepted
  } cases[] = {
      {"10700", "", ""},
      {"12750", "", ""},
      {"10699.999", "", "--freq 10699.999 MHz is outside what the universal LNB receives (10700 to 12750 MHz)"},
      {"12750.001", "", "(10700 to 12750 MHz)"},
      {"3840", "", "(10700 to 12750 MHz); --lnb c-band receives 3400 to 4200 MHz"},
      {"3840", "c-band", ""},
      {"4200", "5150", ""},
      {"11778", "c-band", "outside what the c-band LNB receives (3400 to 4200 MHz); --lnb universal receives"},
      {"12200", "11250", ""},
      {"11778", "11250", "the 11250 LNB receives (12200 to 12700 MHz); --lnb universal"},
      {"1", "", "--freq 1 MHz is outside what the universal LNB receives (10700 to 12750 MHz)"},
      {"0", "", "--freq 0 MHz is outside"},
      {"11778000", "", "the value is in MHz, not kHz (11778?)"},
      {"3840000", "c-band", "the value is in MHz, not kHz (3840?)"},
      {"11.778", "", "the value is in MHz, not GHz (11778?)"},
      {"4294967295", "", "is outside what the universal LNB receives"},
  };
  for (const Case& c : cases) {
    tools::tuning::TuneChoice choice;
    // Polarization and symbol rate are fixed at valid values, so any error has to come from the
    // frequency and LNB. 4294967295 MHz is in the list because it no longer fits 32 bits once
    // turned into kHz.
    const std::string error = ChoiceFromWords(c.freq, "V", "27500", c.lnb, "", &choice);
    if (*c.errorPart == 0) {
      EXPECT_EQ(error, "") << c.freq << " " << c.lnb;
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.freq << " " << c.lnb << " gave '" << error << "'";
    }
  }
  // A channel file's FREQUENCY is kHz: one written in MHz is a thousand times too small.
  EXPECT_EQ(tools::tuning::OutsideLnb(11127, tools::tuning::LnbPreset::kUniversal, tools::tuning::FrequencyUnit::kKHz, "FREQUENCY 11127 kHz"),
            "FREQUENCY 11127 kHz is outside what the universal LNB receives (10700 to 12750 MHz): the value is in kHz, "
            "not MHz (11127000?)");
  // 11127000000 needs more than 32 bits, hence the ull. If the value were cut to 32 bits on its
  // way in, the hint could not arrive at 11127000.
  EXPECT_NE(tools::tuning::OutsideLnb(11127000000ull, tools::tuning::LnbPreset::kUniversal, tools::tuning::FrequencyUnit::kKHz, "x")
                .find("in kHz, not Hz (11127000?)"),
            std::string::npos);
  // The same frequency in the right unit, 11127 MHz, gives an empty string, so the two refusals
  // above are due to the unit alone.
  EXPECT_EQ(tools::tuning::OutsideLnb(11127000, tools::tuning::LnbPreset::kUniversal, tools::tuning::FrequencyUnit::kKHz, "x"), "");
}

TEST(TuneChoice, CommittedSwitchCarriesPortPolarizationAndBand) {
  struct Case {
    const char *freq, *pol, *lnb, *port;
    // The upper four bits are set, then port - 1 takes two bits, horizontal one and the high band
    // the lowest. 12188 H on port 3 gives 0xF0 + 8 + 2 + 1 = 0xFB. C-band and 11250 count as high
    // band, so 3840 H on port 3 gives 0xFB too.
    uint8_t data;
  } cases[] = {
      {"10971", "V", "universal", "1", 0xF0}, {"11778", "V", "universal", "1", 0xF1},
      {"10971", "H", "universal", "2", 0xF6}, {"12188", "H", "universal", "3", 0xFB},
      {"11700", "V", "universal", "4", 0xFD}, {"3840", "H", "c-band", "3", 0xFB},
      // The band is the plug-in's: 10600 picks the universal preset, whose band is the frequency's.
      {"11778", "V", "10600", "1", 0xF1}, {"10971", "V", "10600", "1", 0xF0},
      {"12250", "V", "11250", "2", 0xF5},
  };
  for (const Case& c : cases) {
    tools::tuning::TuneChoice choice;
    ASSERT_EQ(ChoiceFromWords(c.freq, c.pol, "27500", c.lnb, c.port, &choice), "");
    uint8_t m[tools::tuning::kDiseqcMessageSize];
    tools::tuning::BuildCommittedSwitch(choice, m);
    // These eight bytes are the same for every case. Port, polarization and band show only in the
    // byte after them.
    const uint8_t head[] = {0, 0, 0, 0, 4, 0xE0, 0x10, 0x38};
    EXPECT_EQ(std::memcmp(m, head, sizeof head), 0);
    EXPECT_EQ(m[8], c.data) << c.freq << " " << c.pol << " port " << c.port;
  }
}

TEST(TuneChoice, SaysWhatTheCardDoesByThePluginsRule) {
  struct Case {
    const char *freq, *pol, *lnb, *port;
    // A switchMHz of 0 means the preset has no changeover frequency. Such a preset is expected to
    // be in the high band at once, so 12500 with the 11250 preset uses 14350, not 11250.
    uint32_t lofLow, lofHigh, switchMHz;
    // The changeover frequency itself is already high band: 11699.999 uses 9750 and 11700 uses
    // 10600.
    bool highBand;
    uint32_t lofUsed;
    // Vertical takes 13 V and horizontal 18 V, whatever the band or LNB.
    int volts;
    // With no --port given the card still acts on a port, and it is 1.
    int switchPort;
  } cases[] = {
      {"11699.999", "V", "universal", "", 9750, 10600, 11700, false, 9750, 13, 1},
      {"11700", "H", "universal", "2", 9750, 10600, 11700, true, 10600, 18, 2},
      {"12188", "H", "10600", "3", 9750, 10600, 11700, true, 10600, 18, 3},
      {"10971", "V", "10600", "", 9750, 10600, 11700, false, 9750, 13, 1},
      {"3840", "H", "c-band", "3", 5150, 5150, 0, true, 5150, 18, 3},
      {"12500", "V", "11250", "4", 11250, 14350, 0, true, 14350, 13, 4},
  };
  for (const Case& c : cases) {
    tools::tuning::TuneChoice choice;
    ASSERT_EQ(ChoiceFromWords(c.freq, c.pol, "27500", c.lnb, c.port, &choice), "") << c.freq;
    const tools::tuning::CardTune t = tools::tuning::WhatTheCardDoes(choice);
    EXPECT_EQ(t.lofLowMHz, c.lofLow) << c.freq;
    EXPECT_EQ(t.lofHighMHz, c.lofHigh) << c.freq;
    EXPECT_EQ(t.switchMHz, c.switchMHz) << c.freq;
    EXPECT_EQ(t.highBand, c.highBand) << c.freq;
    // The tone has no column of its own because it follows the band, also for presets without a
    // changeover.
    EXPECT_EQ(t.toneOn, c.highBand) << c.freq;
    EXPECT_EQ(t.lofUsedMHz, c.lofUsed) << c.freq;
    EXPECT_EQ(t.supplyVolts, c.volts) << c.freq;
    EXPECT_EQ(t.port, c.switchPort) << c.freq;
  }
}

TEST(SignalLine, TheBarFollowsTheStrengthAndNeverOverflows) {
  struct Case {
    uint8_t strength;
    // Thirty cells stand for 100 percent, rounded down: 78 * 30 / 100 is 23.4 and fills 23. Values
    // over 100 stop at 30, so 255 does not make the bar longer.
    int filled;
  } cases[] = {{0, 0}, {50, 15}, {78, 23}, {100, 30}, {101, 30}, {255, 30}};
  for (const Case& c : cases) {
    const std::string line = tools::tuning::SignalLine(true, 180, c.strength);
    const size_t open = line.find('[');
    ASSERT_NE(open, std::string::npos) << line;
    // Takes everything from the bracket to the end of the line, so text added after the bar would
    // fail here. The count of dots keeps the width constant while the strength changes.
    EXPECT_EQ(line.substr(open), "[" + std::string(c.filled, '#') + std::string(30 - c.filled, '.') + "]") << line;
  }
  EXPECT_EQ(tools::tuning::SignalLine(false, 0, 0).substr(0, 7), "no lock");
}

// A packet of a PID with a counter; adaptation-only when payload is false.
std::vector<uint8_t> Packet(uint16_t pid, uint8_t counter, bool payload = true, bool discontinuity = false) {
  // The body is 0xFF throughout, so only the header and the adaptation bytes set below carry
  // meaning.
  std::vector<uint8_t> p(188, 0xFF);
  p[0] = 0x47;
  // For a PID of up to 13 bits the shift leaves the three flag bits above it at zero. Tests that
  // want them set change the byte afterwards.
  p[1] = static_cast<uint8_t>(pid >> 8);
  p[2] = static_cast<uint8_t>(pid);
  // The discontinuity indicator lives in the adaptation field, so asking for it forces that field
  // even when there is payload.
  const bool adaptation = !payload || discontinuity;
  // 0x20 announces an adaptation field and 0x10 a payload. The counter is put in without a mask,
  // so callers have to pass 0 to 15, or it would spill into these bits.
  p[3] = static_cast<uint8_t>((adaptation ? 0x20 : 0) | (payload ? 0x10 : 0) | counter);
  if (adaptation) {
    // The length does not count its own byte. 1 covers just the flags and leaves the rest to
    // payload; 183 fills the packet, as 4 + 1 + 183 = 188.
    p[4] = payload ? 1 : 183;
    p[5] = discontinuity ? 0x80 : 0x00;
  }
  return p;
}

TEST(TsStats, CountsContinuityBreaksPerPid) {
  struct Step {
    uint16_t pid;
    uint8_t counter;
    bool payload;
    bool discontinuity;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    // Traced for the lost packet: after counter 1 the next should be 2, so 3 is one break. The
    // count is of breaks, not of the packets missing.
    uint64_t errors;
  } cases[] = {
      {"in order, wrapping", {{0x100, 14, true, false}, {0x100, 15, true, false}, {0x100, 0, true, false}}, 0},
      {"one lost packet", {{0x100, 1, true, false}, {0x100, 3, true, false}}, 1},
      {"a repeat once is allowed", {{0x100, 1, true, false}, {0x100, 1, true, false}, {0x100, 2, true, false}}, 0},
      {"a second repeat is not", {{0x100, 1, true, false}, {0x100, 1, true, false}, {0x100, 1, true, false}}, 1},
      {"adaptation-only keeps the counter", {{0x100, 5, true, false}, {0x100, 5, false, false}, {0x100, 6, true, false}}, 0},
      {"adaptation-only that moves it", {{0x100, 5, true, false}, {0x100, 6, false, false}}, 1},
      {"discontinuity indicator allows a jump", {{0x100, 5, true, false}, {0x100, 9, true, true}, {0x100, 10, true, false}}, 0},
      {"PIDs counted apart", {{0x100, 1, true, false}, {0x200, 7, true, false}, {0x100, 2, true, false}, {0x200, 8, true, false}}, 0},
      {"null packets are not checked", {{0x1FFF, 0, true, false}, {0x1FFF, 0, true, false}, {0x1FFF, 0, true, false}}, 0},
  };
  for (const Case& c : cases) {
    // New statistics for each case, because the last counter of a PID would otherwise make the
    // first packet of the next case look like a break.
    tools::stream::TsStats stats;
    // The packet is a temporary that dies at the end of this statement, so Add has to take what it
    // needs during the call.
    for (const Step& s : c.steps) stats.Add(Packet(s.pid, s.counter, s.payload, s.discontinuity).data());
    EXPECT_EQ(stats.continuityErrors(), c.errors) << c.what;
    // Asks for the PID's own count as well as the total, so a break booked under the wrong PID is
    // noticed.
    EXPECT_EQ(stats.ContinuityErrorsOf(0x100), c.errors) << c.what << ": every break here is on 0x100";
    EXPECT_EQ(stats.packets(), c.steps.size()) << c.what;
  }
}

TEST(TsStats, CountsPacketsPerPidAndLostSync) {
  tools::stream::TsStats stats;
  stats.Add(Packet(0, 0).data());
  stats.Add(Packet(0x1FFF, 0).data());
  stats.Add(Packet(0x101, 0).data());
  stats.Add(Packet(0x101, 1).data());
  std::vector<uint8_t> bad = Packet(0x101, 2);
  // With a wrong sync byte the rest of the packet is not to be believed. It still counts in
  // packets and bytes, but not under its PID, and its counter is not looked at.
  bad[0] = 0x46;
  stats.Add(bad.data());
  // The PID's top bits are flags, not part of it.
  std::vector<uint8_t> flagged = Packet(0x101, 2);
  // Sets the three bits above the PID. If they were not masked off, this packet would be booked
  // under 0xE101 instead of 0x101.
  flagged[1] |= 0xE0;
  stats.Add(flagged.data());
  EXPECT_EQ(stats.packets(), 6u);
  EXPECT_EQ(stats.bytes(), 6u * 188);
  EXPECT_EQ(stats.syncErrors(), 1u);
  // The packet with the bad sync had counter 2 and so has the flagged one after it. From 1 to 2 is
  // in order, so no break is left.
  EXPECT_EQ(stats.continuityErrors(), 0u);
  // Three packets for 0x101 are counters 0, 1 and the flagged 2. The counts add up to 5 of the 6
  // packets, the remaining one being the sync error.
  const std::map<uint16_t, uint64_t> want = {{0, 1}, {0x101, 3}, {0x1FFF, 1}};
  EXPECT_EQ(stats.pidCounts(), want);
}

}  // namespace

namespace {

// The base follows C's prefixes: 0x is hexadecimal, a leading 0 octal, anything else decimal. So
// 0120 is 80 and 010 is 8, while 0080 is refused because 8 is no octal digit rather than read as
// 80.
TEST(I2cText, ByteArgumentsAsI2cToolsReadThemWithinRange) {
  uint8_t v = 0;
  struct Case {
    const char* text;
    bool ok;
    uint8_t value;
  } cases[] = {{"0x50", true, 0x50}, {"80", true, 80},      {"0120", true, 0120}, {"010", true, 8},
               {"0080", false, 0},   {"0o12", false, 0},  {"0x03", true, 3},     {"03", true, 3},
               {"0x77", true, 0x77}, {"0167", true, 0x77}, {"0170", false, 0},   {"0x78", false, 0},
               {"0x1A0", false, 0},  {"0640", false, 0},  {"2", false, 0},      {"", false, 0},
               {"-1", false, 0},     {"0x5z", false, 0},  {"+80", false, 0},    {"0000000000000000000000640", false, 0}};
  for (const Case& c : cases) {
    // Both limits are accepted, 0x03 and 0x77. One above, written 0170 or 0x78, is refused, and so
    // is 416, written 0x1A0 or 0640, which does not fit a byte.
    EXPECT_EQ(tools::i2ctext::ParseByteArgument(c.text, 0x03, 0x77, &v), c.ok) << c.text;
    // On a refusal the output is not compared, as v may still hold the value of an earlier case.
    if (c.ok) EXPECT_EQ(v, c.value) << c.text;
  }
}

// Each side is read with the same prefixes as a single byte, so 010-0x1f runs from 8 to 31. Both
// ends are included, which makes 8-8 a range of one register.
TEST(I2cText, RegisterRangesAreTwoBytesInOrder) {
  struct Case {
    const char* text;
    bool ok;
    uint8_t first, last;
    const char* error;
  } const cases[] = {
      {"0x00-0xff", true, 0, 255, ""},   {"8-8", true, 8, 8, ""},
      {"010-0x1f", true, 8, 31, ""},    {"0x20-0x10", false, 0, 0, "FIRST is above LAST"},
      {"16", false, 0, 0, "not FIRST-LAST"}, {"0-256", false, 0, 0, "registers 0-255"},
      {"-5", false, 0, 0, "registers 0-255"}, {"1-2-3", false, 0, 0, "registers 0-255"},
  };
  for (const Case& c : cases) {
    uint8_t first = 0, last = 0;
    std::string error;
    EXPECT_EQ(tools::i2ctext::ParseRegisterRange(c.text, &first, &last, &error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(first, c.first) << c.text;
      EXPECT_EQ(last, c.last) << c.text;
    } else {
      // Three different faults have three messages: no dash at all, an end that is not a register,
      // and two good ends in the wrong order.
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
}

TEST(I2cText, EepromImageReadsBackWhatItWroteAndNamesTheLineOfABadPair) {
  uint8_t bytes[256];
  // Descending values make every byte differ from its own index and from its neighbours, so
  // swapped, shifted or repeated bytes cannot compare equal.
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(255 - i);
  const std::string text = tools::i2ctext::EepromImageText(bytes, "EEPROM at 0x50");
  // The 52 characters are 17 for the title line with its newline and 35 for twelve pairs, which
  // are 12 * 3 - 1 with the spaces between them.
  EXPECT_EQ(text.substr(0, 52), "# EEPROM at 0x50\nff fe fd fc fb fa f9 f8 f7 f6 f5 f4");
  uint8_t back[256] = {};
  std::string error;
  ASSERT_TRUE(tools::i2ctext::ParseEepromImage(text, back, &error)) << error;
  EXPECT_EQ(std::memcmp(back, bytes, 256), 0);
  // The 00 inside the comment would be byte 257 if comments were parsed, and the image would then
  // be refused as too long.
  EXPECT_TRUE(tools::i2ctext::ParseEepromImage(text + "\r\n# trailing comment 00\n", back, &error)) << "CR LF and comments";

  struct Bad {
    std::string text;
    const char* error;
  } const bad[] = {
      {text.substr(0, text.size() - 3), "holds 255 bytes, not 256"},
      {text + "00\n", "line 18: more than 256 bytes"},
      {"# x\n" + text.substr(text.find('\n') + 1).replace(3, 2, "g1"), "line 2: 'g1' is not a byte"},
      {"# x\nabc" + text.substr(text.find('\n') + 3), "line 2: 'abc' is not a byte"},
      {"", "holds 0 bytes"},
  };
  for (const Bad& b : bad) {
    // One error string serves all the cases, so each refusal has to replace the text of the one
    // before.
    EXPECT_FALSE(tools::i2ctext::ParseEepromImage(b.text, back, &error));
    EXPECT_NE(error.find(b.error), std::string::npos) << error;
  }
}

TEST(I2cText, DetectGridMarksAnsweringAddressesAndLeavesReservedOnesBlank) {
  // The probe gets a context pointer as its first argument, null here because the answer depends
  // on the address alone. Without a range the scan covers 0x03 to 0x77, so 0x03 and 0x77 test both
  // edges and the cells before and after them stay blank.
  const std::string grid = tools::i2ctext::DetectGrid([](void*, int a) { return a == 0x03 || a == 0x50 || a == 0x77; }, nullptr);
  EXPECT_EQ(grid,
            "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
            "00:          03 -- -- -- -- -- -- -- -- -- -- -- --\n"
            "10: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
            "20: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
            "30: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
            "40: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
            "50: 50 -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
            "60: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
            "70: -- -- -- -- -- -- -- 77\n");
}

TEST(I2cText, DetectGridOfARangeProbesOnlyThatRange) {
  int probed = 0;
  const std::string grid = tools::i2ctext::DetectGrid(
      [](void* count, int a) {
        // The context pointer carries the counter, so the lambda needs no capture and the test can
        // see how often the bus would have been touched.
        ++*static_cast<int*>(count);
        return a == 0x50;
      },
      &probed, 0x50, 0x57);
  // 0x50 to 0x57 with both ends included is eight addresses, each probed once. A probe is real bus
  // traffic, so addresses outside the range must not be asked.
  EXPECT_EQ(probed, 8);
  EXPECT_NE(grid.find("\n50: 50 -- -- -- -- -- -- --\n"), std::string::npos) << grid;
  // Rows without an address in the range keep their label and nothing after it, so the grid has
  // the same lines for every range.
  EXPECT_NE(grid.find("\n00:\n"), std::string::npos) << grid;
  // Given explicitly, the range also opens the addresses that the default leaves blank, 0x00 to
  // 0x02 and 0x78 to 0x7F.
  const std::string all = tools::i2ctext::DetectGrid([](void*, int) { return false; }, nullptr, 0x00, 0x7F);
  EXPECT_NE(all.find("\n00: -- -- --"), std::string::npos) << all;
  EXPECT_NE(all.find("\n70: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"), std::string::npos) << all;
}

TEST(I2cText, DumpShowsBytesTextAndUnreadRows) {
  uint8_t bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  bool rows[16];
  for (bool& r : rows) r = true;
  // The flags are per row of 16, so clearing index 1 marks registers 0x10 to 0x1f as unread. They
  // have to show as XX, not as the values still in the array.
  rows[1] = false;
  const std::string table = tools::i2ctext::DumpTable(bytes, rows);
  // In the text column 0x00 and 0xff appear as a dot and other unprintable bytes as a question
  // mark, so a blank or zeroed area can be told from odd data.
  EXPECT_NE(table.find("\n00: 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f    .???????????????\n"), std::string::npos);
  EXPECT_NE(table.find("\n10: XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX    XXXXXXXXXXXXXXXX\n"), std::string::npos);
  EXPECT_NE(table.find("\n40: 40 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f    @ABCDEFGHIJKLMNO\n"), std::string::npos);
  EXPECT_NE(table.find("\nf0: f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 fa fb fc fd fe ff    ???????????????.\n"), std::string::npos);

  // A range: only its rows, the cells before FIRST and after LAST blank in both columns.
  const std::string part = tools::i2ctext::DumpTable(bytes, rows, 0x4e, 0x51);
  EXPECT_EQ(part,
            "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
            "40:" + std::string(14 * 3, ' ') + " 4e 4f    " + std::string(14, ' ') + "NO\n"
            "50: 50 51" + std::string(14 * 3 + 4, ' ') + "PQ              \n");
}

}  // namespace

namespace {

TEST(EepromIdentity, ReadsTagSerialAndMacAndShowsBlankOrDamagedFields) {
  // The factory contents of the simulated card's EEPROM (sim/data/eeprom.txt), rows 0 to 2.
  const uint8_t factory[tools::i2ctext::kIdentityBytes] = {
      0x4b, 0x54, 0x44, 0x4d, 0x31, 0x31, 0x30, 0x35, 0x53, 0x4e, 0x20, 0x30, 0x30, 0x30, 0x30, 0x34,
      0x32, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0x02, 0x4b, 0x54, 0x00, 0x00, 0x2a};
  // The tag is the first 8 bytes, the serial starts at 0x08 and the MAC takes 6 bytes at 0x20. The
  // serial stops at the zero in 0x11, so neither that byte nor the 0xff filling after it reaches
  // the string.
  const tools::i2ctext::EepromIdentity id = tools::i2ctext::ReadEepromIdentity(factory);
  EXPECT_EQ(id.tag, "KTDM1105");
  EXPECT_EQ(id.serial, "SN 000042");
  EXPECT_EQ(id.mac, "02:4b:54:00:00:2a");

  uint8_t blank[tools::i2ctext::kIdentityBytes];
  // All bits set is what an erased EEPROM reads as. Each field has to come out empty then, rather
  // than as question marks or a MAC of ff:ff:ff:ff:ff:ff.
  std::memset(blank, 0xFF, sizeof blank);
  const tools::i2ctext::EepromIdentity none = tools::i2ctext::ReadEepromIdentity(blank);
  EXPECT_EQ(none.tag, "");
  EXPECT_EQ(none.serial, "");
  EXPECT_EQ(none.mac, "");

  uint8_t damaged[tools::i2ctext::kIdentityBytes];
  std::memcpy(damaged, factory, sizeof damaged);
  // Replaces the D of the tag by a control character. It is shown as a question mark, so the tag
  // keeps its length and the damage can be seen in its place.
  damaged[2] = 0x07;
  // A serial that fills its field to the MAC's first byte ends there, not inside the MAC.
  std::memset(damaged + 0x08, 'A', 0x18);
  const tools::i2ctext::EepromIdentity d = tools::i2ctext::ReadEepromIdentity(damaged);
  EXPECT_EQ(d.tag, "KT?M1105");
  EXPECT_EQ(d.serial, std::string(0x18, 'A'));
}

// Sets nothing but the name, which is enough for a search by name. Such entries are not meant to
// be tuned.
std::vector<dvb::dvbv5::TuningEntry> Channels(std::initializer_list<const char*> names) {
  std::vector<dvb::dvbv5::TuningEntry> out;
  for (const char* n : names) {
    dvb::dvbv5::TuningEntry e;
    e.name = n;
    out.push_back(e);
  }
  return out;
}

// An exact match wins before case is ignored. That is how both 'Trell One' and 'trell one' can be
// reached, while 'TRELL ONE' fits the two equally well and is refused with both names instead of
// taking the first.
TEST(ChannelChoice, FindsAChannelByNameExactlyOrBarCase) {
  const auto entries = Channels({"Trell One", "trell one", "Trell Radio", "T\u00e9l\u00e9 Un",
                                 "\u041f\u0435\u0440\u0432\u044b\u0439", "\u0141\u00f3d\u017a TV"});
  struct Case {
    const char* name;
    const char* found;  // nullptr: none
    const char* errorPart;
  } cases[] = {
      {"Trell One", "Trell One", ""},
      {"trell one", "trell one", ""},
      {"TRELL RADIO", "Trell Radio", ""},
      {"TRELL ONE", nullptr, "could be 'Trell One' or 'trell one'"},
      {"Trell", nullptr, "no channel 'Trell' (there are: Trell One, trell one, Trell Radio, "},
      {"T\u00c9L\u00c9 UN", "T\u00e9l\u00e9 Un", ""},
      {"\u043f\u0435\u0440\u0432\u044b\u0439", "\u041f\u0435\u0440\u0432\u044b\u0439", ""},
      {"\u0142\u00d3D\u0179 tv", "\u0141\u00f3d\u017a TV", ""},
      {"Tele Un", nullptr, "no channel 'Tele Un'"},  // an accent is no case
  };
  for (const Case& c : cases) {
    std::string error;
    // What comes back points to an entry and is null on failure. The list is therefore a named
    // variable that outlives the pointer.
    const dvb::dvbv5::TuningEntry* e = tools::tuning::FindChannel(entries, c.name, &error);
    if (c.found) {
      ASSERT_NE(e, nullptr) << c.name << ": " << error;
      EXPECT_EQ(e->name, c.found);
    } else {
      EXPECT_EQ(e, nullptr) << c.name;
      // The error names the candidates, or the channels there are, so the user can correct the
      // name without opening the file.
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
  }
  std::string error;
  // An empty list gets its own wording, since a list of the available channels would have nothing
  // in it.
  EXPECT_EQ(tools::tuning::FindChannel({}, "x", &error), nullptr);
  EXPECT_NE(error.find("has none"), std::string::npos) << error;
}

TEST(ChannelChoice, AScannedServiceTunesBackToTheSameChoice) {
  struct Case {
    const char *freq, *pol, *sr, *lnb, *port;
    const char* lnbName;
    // Counts from 0 where the port counts from 1, so port 4 is stored as 3. With no port given it
    // is -1, which keeps an unset port apart from port 1.
    int satNumber;
  } cases[] = {
      {"11778", "V", "27500", "universal", "1", "UNIVERSAL", 0},
      {"3840", "H", "3000", "c-band", "3", "C-BAND", 2},
      {"12500", "H", "22000", "11250", "4", "DISHPRO", 3},
      {"10971.5", "H", "29700", "", "", "UNIVERSAL", -1},
  };
  for (const Case& c : cases) {
    tools::tuning::TuneChoice choice;
    ASSERT_EQ(ChoiceFromWords(c.freq, c.pol, c.sr, c.lnb, c.port, &choice), "");
    // From here the choice goes out to an entry and comes back through ChoiceFromEntry. Comparing
    // back with choice catches a unit or an offset that only one of the two directions applies.
    const dvb::dvbv5::TuningEntry e = tools::tuning::EntryFromChoice(choice, "x");
    EXPECT_EQ(e.lnb, c.lnbName);
    EXPECT_EQ(e.satNumber, c.satNumber);
    EXPECT_EQ(dvb::dvbv5::WhyNotReceivable(e), "");
    tools::tuning::TuneChoice back;
    ASSERT_EQ(tools::tuning::ChoiceFromEntry(e, &back), "") << c.freq;
    EXPECT_EQ(back.frequencyKHz, choice.frequencyKHz);
    EXPECT_EQ(back.horizontal, choice.horizontal);
    EXPECT_EQ(back.symbolRate, choice.symbolRate);
    EXPECT_EQ(back.lnb, choice.lnb);
    // Covers the unset port as well: -1 in the entry has to become the same value that a missing
    // --port gave.
    EXPECT_EQ(back.port, choice.port);
  }
  // The delivery system alone is enough for a refusal, although the entry has no frequency or
  // symbol rate set either.
  dvb::dvbv5::TuningEntry s2;
  s2.name = "HD";
  s2.deliverySystem = "DVBS2";
  tools::tuning::TuneChoice unused;
  EXPECT_NE(tools::tuning::ChoiceFromEntry(s2, &unused).find("not receivable"), std::string::npos);
  dvb::dvbv5::TuningEntry odd = tools::tuning::EntryFromChoice(unused, "odd");
  // No preset goes by this name. The entry has to be refused with the name in the message, not
  // tuned with a default LNB.
  odd.lnb = "L10750";
  EXPECT_NE(tools::tuning::ChoiceFromEntry(odd, &unused).find("LNB L10750"), std::string::npos);
}

}  // namespace

namespace {

TEST(ScanList, ReadsADvbv5TableAndMarksWhatTheCardCannotReceiveAndRepeats) {
  struct Want {
    const char* label;
    tools::tuning::LnbPreset lnb;
    int port;
    const char* skipped;
    // Number of the earlier entry that this one repeats, counted from 1 so that 0 can mean none. B
    // and C both name entry 1, so C points to the first of its kind and not to the one just before
    // it.
    size_t sameAs = 0;
  };
  struct Case {
    const char* what;
    const char* text;
    std::vector<Want> want;
  } cases[] = {
      {"a dvbv5 table, tuned with the given LNB and port unless an entry names its own",
       "# sat\n[CHANNEL]\n\tFREQUENCY = 12380000\n\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 27500000\n"
       "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS2\n\tFREQUENCY = 11919500\n\tPOLARIZATION = H\n\tSYMBOL_RATE = 27500000\n"
       "[C]\n\tFREQUENCY = 3840000\n\tPOLARIZATION = H\n\tSYMBOL_RATE = 3000000\n\tLNB = C-BAND\n\tSAT_NUMBER = 2\n",
       {{"12380.000 MHz V 27500 ksym/s", tools::tuning::LnbPreset::k11250, 4, ""},
        {"11919.500 MHz H 27500 ksym/s", tools::tuning::LnbPreset::k11250, 4, "delivery system DVBS2"},
        {"3840.000 MHz H 3000 ksym/s", tools::tuning::LnbPreset::kCBand, 3, ""}}},
      {"an entry twice (12304 H in Astra 28.2E's list), the same one 1 MHz off, and on another port",
       "[A]\n\tFREQUENCY = 12304000\n\tPOLARIZATION = H\n\tSYMBOL_RATE = 27500000\n"
       "[B]\n\tFREQUENCY = 12304000\n\tPOLARIZATION = H\n\tSYMBOL_RATE = 27500000\n"
       "[C]\n\tFREQUENCY = 12305000\n\tPOLARIZATION = H\n\tSYMBOL_RATE = 27500000\n"
       "[D]\n\tFREQUENCY = 12304000\n\tPOLARIZATION = V\n\tSYMBOL_RATE = 27500000\n"
       "[E]\n\tFREQUENCY = 12304000\n\tPOLARIZATION = H\n\tSYMBOL_RATE = 27500000\n\tSAT_NUMBER = 1\n",
       {{"12304.000 MHz H 27500 ksym/s", tools::tuning::LnbPreset::k11250, 4, "", 0},
        {"12304.000 MHz H 27500 ksym/s", tools::tuning::LnbPreset::k11250, 4, "", 1},
        {"12305.000 MHz H 27500 ksym/s", tools::tuning::LnbPreset::k11250, 4, "", 1},
        {"12304.000 MHz V 27500 ksym/s", tools::tuning::LnbPreset::k11250, 4, "", 0},
        {"12304.000 MHz H 27500 ksym/s", tools::tuning::LnbPreset::k11250, 2, "", 0}}},
  };
  for (const Case& c : cases) {
    // The defaults, 11250 and port 4, differ from what the entries name themselves, so it shows
    // which of the two won. SAT_NUMBER = 2 has to give port 3, and the C-BAND entry must not keep
    // 11250.
    const tools::tuning::ScanList list = tools::tuning::ReadScanList(c.text, tools::tuning::LnbPreset::k11250, 4);
    // The message reads faults[0], which exists only when the list is not empty. GoogleTest
    // evaluates the streamed part on failure only, so an empty list is never indexed.
    EXPECT_TRUE(list.faults.empty()) << c.what << ": line " << list.faults[0].fault.line << ": " << list.faults[0].fault.text;
    EXPECT_EQ(list.wrongLnb, "") << c.what;
    ASSERT_EQ(list.entries.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < c.want.size(); ++i) {
      const tools::tuning::ScanEntry& e = list.entries[i];
      EXPECT_EQ(e.label, c.want[i].label) << c.what;
      EXPECT_EQ(e.choice.lnb, c.want[i].lnb) << c.what << " " << e.label;
      // Port is part of what makes a repeat: entry E has the frequency and polarization of A but
      // sits on port 2, so it is a different satellite position and its sameAs is 0.
      EXPECT_EQ(e.choice.port, c.want[i].port) << c.what << " " << e.label;
      // The DVB-S2 entry is also outside the 11250 preset's 12200 to 12700 MHz. The delivery
      // system is the reason expected, so that check comes before the band.
      EXPECT_EQ(e.skipped, c.want[i].skipped) << c.what << " " << e.label;
      EXPECT_EQ(e.sameAs, c.want[i].sameAs) << c.what << " " << e.label;
    }
  }
}

// Each entry checked as tune checks a channel, before the card is touched; a malformed one
// spoils only itself.
TEST(ScanList, AnEntryTheCardCannotTuneIsSkippedWithTheReasonTuneWouldGive) {
  using NR = tools::tuning::NotReceivable;
  struct Case {
    const char* entry;
    // Kept beside the text so that callers can group the refusals without searching the wording.
    NR why;
    const char* reason;  // the start of it
  } const cases[] = {
      {"FREQUENCY = 11778000\n\tPOLARIZATION = V\n\tSYMBOL_RATE = 27500000", NR::kNo, ""},
      {"FREQUENCY = 12207\n\tPOLARIZATION = H\n\tSYMBOL_RATE = 27500000", NR::kOutOfBand,
       "FREQUENCY 12207 kHz is outside what the universal LNB receives (10700 to 12750 MHz): the value is in kHz, not MHz (12207000?)"},
      {"FREQUENCY = 19794000\n\tPOLARIZATION = V\n\tSYMBOL_RATE = 15000000", NR::kOutOfBand,
       "FREQUENCY 19794000 kHz is outside what the universal LNB receives"},
      {"FREQUENCY = 3840000\n\tPOLARIZATION = H\n\tSYMBOL_RATE = 3000000", NR::kOutOfBand,
       "FREQUENCY 3840000 kHz is outside what the universal LNB receives (10700 to 12750 MHz); --lnb c-band receives 3400 to 4200 MHz"},
      {"FREQUENCY = 11778000\n\tPOLARIZATION = V\n\tSYMBOL_RATE = 27500", NR::kSymbolRate,
       "SYMBOL_RATE 27500 is outside the card's 1000000 to 45000000 sym/s: the value is in ksym/s, not sym/s (27500000?)"},
      {"FREQUENCY = 11778000\n\tPOLARIZATION = V\n\tSYMBOL_RATE = 128000", NR::kSymbolRate, "SYMBOL_RATE 128000 is outside"},
      {"DELIVERY_SYSTEM = DVBS2\n\tFREQUENCY = 11778000\n\tPOLARIZATION = V\n\tSYMBOL_RATE = 27500000", NR::kDvbS2, "delivery system DVBS2"},
      {"FREQUENCY = 11778000\n\tPOLARIZATION = V\n\tSYMBOL_RATE = 27500000\n\tMODULATION = PSK/8", NR::kModulation, ""},
      {"FREQUENCY = 11778000\n\tPOLARIZATION = LEFT\n\tSYMBOL_RATE = 27500000", NR::kOther, "polarization LEFT"},
  };
  std::string text;
  // All cases go into one list, each under the same heading, so the test also shows that a refused
  // entry does not disturb those after it.
  for (const Case& c : cases) text += std::string("[E]\n\t") + c.entry + "\n";
  // The malformed entry comes last, which keeps entries[i] and cases[i] in step. The universal LNB
  // and port 0, for no port, are the defaults for entries that name none.
  const tools::tuning::ScanList list = tools::tuning::ReadScanList(text + "[bad]\n\tFREQUENCY = many\n", tools::tuning::LnbPreset::kUniversal, 0);
  ASSERT_EQ(list.entries.size(), std::size(cases)) << "the malformed entry is left out, no more";
  ASSERT_EQ(list.faults.size(), 1u);
  EXPECT_EQ(list.faults[0].entry, "bad");
  EXPECT_EQ(list.wrongLnb, "");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const tools::tuning::ScanEntry& e = list.entries[i];
    EXPECT_EQ(e.why, cases[i].why) << cases[i].entry << ": " << e.skipped;
    // Searching backwards from position 0 can only match at the start, so this tests a prefix. An
    // empty reason matches any text, which leaves the PSK/8 case to the checks on either side.
    EXPECT_EQ(e.skipped.rfind(cases[i].reason, 0), 0u) << cases[i].entry << ": " << e.skipped;
    // The code and the text have to agree: a reason is given exactly when why is not kNo, so
    // either can be used to decide whether to tune.
    EXPECT_EQ(e.skipped.empty(), cases[i].why == NR::kNo) << cases[i].entry;
  }

  // A Ku list scanned with the C-band preset: nothing in band, the hint at once.
  const tools::tuning::ScanList ku = tools::tuning::ReadScanList(
      "[A]\n\tFREQUENCY = 11778000\n\tPOLARIZATION = V\n\tSYMBOL_RATE = 27500000\n"
      "[B]\n\tDELIVERY_SYSTEM = DVBS2\n\tFREQUENCY = 11900000\n\tPOLARIZATION = V\n\tSYMBOL_RATE = 27500000\n",
      tools::tuning::LnbPreset::kCBand, 0);
  // The hint is the message of the first entry, which names the LNB that would fit. The DVB-S2
  // entry does not hold it back, although its own refusal has nothing to do with the band.
  EXPECT_EQ(ku.wrongLnb.rfind("FREQUENCY 11778000 kHz is outside what the c-band LNB receives (3400 to 4200 MHz); --lnb universal", 0), 0u)
      << ku.wrongLnb;
}

// Reads the bytes as they are, without newline conversion. A file that cannot be opened gives an
// empty string and no error, so callers have to check what they parse from it.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The demo scans its satellite through a dvbv5 list: the list names every transponder of the
// sky, on its port and through that port's LNB, and marks what the sky never locks on.
TEST(ScanList, TheDemosListIsTheSimulatedSatellite) {
  // TRELL_SOURCE_DIR is a string literal that joins the path after it at compile time, so the test
  // finds the data whatever directory it is started from.
  const sim::satellite::ParseResult sky = sim::satellite::ParseSatelliteTable(FileText(TRELL_SOURCE_DIR "/sim/data/transponders.txt"));
  ASSERT_FALSE(sky.fault) << sky.fault->text;
  const tools::tuning::ScanList list =
      tools::tuning::ReadScanList(FileText(TRELL_SOURCE_DIR "/sim/data/scan_list.conf"), tools::tuning::LnbPreset::kUniversal, 0);
  ASSERT_TRUE(list.faults.empty());
  // The loop pairs both files by index. They therefore need the same transponders in the same
  // order, and an edit to one of them has to be made in the other as well.
  ASSERT_EQ(list.entries.size(), sky.table.transponders.size());
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const sim::satellite::Transponder& t = sky.table.transponders[i];
    const tools::tuning::ScanEntry& e = list.entries[i];
    SCOPED_TRACE(e.label);
    // The table is in whole MHz and ksym/s, the choice in kHz and sym/s, hence the factor of 1000
    // here and for the symbol rate.
    EXPECT_EQ(e.choice.frequencyKHz, t.frequencyMHz * 1000);
    EXPECT_EQ(e.choice.horizontal, t.polarization == sim::satellite::Polarization::Horizontal);
    EXPECT_EQ(e.choice.symbolRate, t.symbolRateKsps * 1000);
    // Two separate rules have to agree here: what the scan list skips and what the simulated card
    // cannot receive. A change to one without the other fails.
    EXPECT_EQ(e.skipped.empty(), sim::satellite::ReceivableByCard(t));
    if (!e.skipped.empty()) continue;  // never tuned
    EXPECT_EQ(e.choice.port, t.port);
    // Ports count from 1 and the LNB array from 0. Comparing two booleans checks C-band in both
    // directions: a C-band port needs the C-band preset, and no other port may have it.
    EXPECT_EQ(e.choice.lnb == tools::tuning::LnbPreset::kCBand, sky.table.lnb[t.port - 1] == sim::satellite::LnbType::CBand);
  }
}

}  // namespace
