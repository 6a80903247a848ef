// dvbv5 scan tables and channel files: what the tools read and write, and what the simulated
// satellite is populated from.
#include <gtest/gtest.h>

#include <iterator>

#include <fstream>
#include <sstream>

#include "dvb/dvbv5/dvbv5_file.h"

namespace {

using dvb::dvbv5::Polarization;
using dvb::dvbv5::TuningEntry;

// Two entries as dtv-scan-tables writes them (tabs, comments), one of them DVB-S2.
const char kScanTable[] =
    "# EUTELSAT SkyPlex, Hotbird 13E\n"
    "\n"
    "[CHANNEL]\n"
    "\tDELIVERY_SYSTEM = DVBS\n"
    "\tFREQUENCY = 10719000\n"
    "\tPOLARIZATION = VERTICAL\n"
    "\tSYMBOL_RATE = 27500000\n"
    "\tINNER_FEC = 3/4\n"
    "\tINVERSION = AUTO\n"
    "\n"
    "[CHANNEL]\r\n"
    "\tDELIVERY_SYSTEM = DVBS2\r\n"
    "\tFREQUENCY = 11919000\r\n"
    "\tpolarization = horizontal\r\n"
    "\tSYMBOL_RATE = 27500000\r\n"
    "\tMODULATION = PSK/8\r\n"
    "\tSTREAM_ID = 1\r\n";

// The second entry has CRLF line ends, a lower-case key and value, and a STREAM_ID, none of which
// may count as a fault.
TEST(Dvbv5File, ReadsAScanTableAndSaysWhatTheCardCannotReceive) {
  const dvb::dvbv5::TuningFile f = dvb::dvbv5::ParseTuningFile(kScanTable);
  // The message indexes faults[0], which is sound because gtest evaluates what is streamed only
  // when the assertion fails, that is, when there is a fault.
  ASSERT_TRUE(f.faults.empty()) << f.faults[0].fault.line << ": " << f.faults[0].fault.text;
  // Must stop the test on a wrong count: the references below index both entries.
  ASSERT_EQ(f.entries.size(), 2u);
  const TuningEntry& a = f.entries[0];
  EXPECT_EQ(a.name, "CHANNEL");
  // An entry's line is that of its [NAME], counted from 1; the comment and the blank line before
  // it are 1 and 2.
  EXPECT_EQ(a.line, 3);
  EXPECT_EQ(a.deliverySystem, "DVBS");
  EXPECT_EQ(a.frequencyKHz, 10719000u);
  EXPECT_EQ(a.polarization, Polarization::kVertical);
  EXPECT_EQ(a.symbolRate, 27500000u);
  EXPECT_EQ(a.innerFec, "3/4");
  // -1 stands for a SAT_NUMBER the file does not give, as 0 is a valid one.
  EXPECT_EQ(a.satNumber, -1);
  EXPECT_EQ(dvb::dvbv5::WhyNotReceivable(a), "");
  const TuningEntry& b = f.entries[1];
  EXPECT_EQ(b.polarization, Polarization::kHorizontal);
  EXPECT_EQ(b.modulation, "PSK/8");
  // This entry also has PSK/8, but only one reason is given, and the delivery system comes before
  // the modulation.
  EXPECT_EQ(dvb::dvbv5::WhyNotReceivable(b), "delivery system DVBS2");
}

// The entries are filled by hand, so this tests the receiving rule apart from the parser. An entry
// without a modulation passes like one with QPSK.
TEST(Dvbv5File, WhatTheCardReceives) {
  struct Case {
    const char* system;
    const char* modulation;
    Polarization polarization;
    // Empty when the card can receive the entry, else the whole reason, compared exactly.
    const char* why;
  } cases[] = {
      {"DVBS", "", Polarization::kHorizontal, ""},
      {"DVBS", "QPSK", Polarization::kVertical, ""},
      {"DVBS", "PSK/8", Polarization::kVertical, "modulation PSK/8"},
      {"DVBS2", "QPSK", Polarization::kVertical, "delivery system DVBS2"},
      {"DVBT", "", Polarization::kVertical, "delivery system DVBT"},
      {"DVBS", "QPSK", Polarization::kLeft, "polarization LEFT"},
  };
  for (const Case& c : cases) {
    TuningEntry e;
    e.deliverySystem = c.system;
    e.modulation = c.modulation;
    e.polarization = c.polarization;
    EXPECT_EQ(dvb::dvbv5::WhyNotReceivable(e), c.why) << c.system << " " << c.modulation;
  }
}

TEST(Dvbv5File, NamesTheLineAndTheFaultOfABadFile) {
  struct Case {
    const char* text;
    int line;
    // Only a part of the message, so the wording around it can change without breaking the test.
    const char* error;
  } cases[] = {
      {"FREQUENCY = 1\n", 1, "before the first [NAME]"},
      {"[A]\n\tFREQUENCY 11778000\n", 2, "not KEY = VALUE"},
      {"[A\n", 1, "not closed"},
      {"[A]\n\tFREQUENCY = 11778 MHz\n", 2, "FREQUENCY '11778 MHz' is not a number"},
      {"[A]\n\tFREQUENCY = 0\n", 2, "FREQUENCY '0' is not 1 to"},
      {"[A]\n\tFREQUENCY = 11778000\n\tPOLARIZATION = DIAGONAL\n", 3, "POLARIZATION 'DIAGONAL'"},
      {"[A]\n\tSAT_NUMBER = 4\n", 2, "SAT_NUMBER '4' is not 0 to 3"},
      {"[A]\n\tVIDEO_PID = 256 8192\n", 2, "VIDEO_PID '8192' is not 0 to 8191"},
      // A missing field is the entry's fault, reported at its name, also when the next entry follows.
      {"# x\n[A]\n\tFREQUENCY = 11778000\n\tSYMBOL_RATE = 27500000\n[B]\n", 2, "entry [A] has no POLARIZATION"},
      {"[A]\n\tPOLARIZATION = V\n\tSYMBOL_RATE = 27500000\n", 1, "entry [A] has no FREQUENCY"},
      {"[A]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11778000\n\tPOLARIZATION = V\n", 1, "no SYMBOL_RATE"},
      // Empty, it would name no system and the entry would pass without a symbol rate.
      {"[A]\n\tDELIVERY_SYSTEM =\n\tFREQUENCY = 11778000\n", 2, "DELIVERY_SYSTEM is empty"},
  };
  for (const Case& c : cases) {
    const dvb::dvbv5::TuningFile f = dvb::dvbv5::ParseTuningFile(c.text);
    ASSERT_FALSE(f.faults.empty()) << c.text;
    EXPECT_EQ(f.faults[0].fault.line, c.line) << c.text;
    EXPECT_NE(f.faults[0].fault.text.find(c.error), std::string::npos) << c.text << " gave: " << f.faults[0].fault.text;
    // Holds for the text with [B] as well, since [B] has no fields and is itself incomplete.
    EXPECT_TRUE(f.entries.empty());
  }
  // A terrestrial entry needs no polarization; the card still says it cannot take it.
  const dvb::dvbv5::TuningFile t = dvb::dvbv5::ParseTuningFile("[T]\n\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 474000000\n");
  ASSERT_TRUE(t.faults.empty()) << t.faults[0].fault.text;
  // Any reason will do here; the exact one for DVBT is checked in WhatTheCardReceives.
  EXPECT_NE(dvb::dvbv5::WhyNotReceivable(t.entries[0]), "");
  // ...and is written back without the symbol rate it never had.
  const dvb::dvbv5::TuningFile again = dvb::dvbv5::ParseTuningFile(dvb::dvbv5::WriteChannelFile(t.entries));
  ASSERT_TRUE(again.faults.empty()) << again.faults[0].fault.text;
  // The number goes through reading and writing unscaled.
  EXPECT_EQ(again.entries[0].frequencyKHz, 474000000u);
}

// One bad entry spoils only itself: the whole ones are read, each fault named with its line
// and the entry it spoiled, and nothing of a bad entry leaks into the next.
TEST(Dvbv5File, ABadEntrySpoilsOnlyItself) {
  // The numbers beside the strings are the lines of the text as the parser counts them, and the
  // faults expected below rely on them. Adding or removing a line means renumbering both.
  const char* text =
      "KEY = 1\n"                                                                  // 1: before any entry
      "[Good]\n\tFREQUENCY = 11778000\n\tPOLARIZATION = V\n\tSYMBOL_RATE = 27500000\n"  // 2-5
      "[Bad]\n\tFREQUENCY = 11778000\n\tPOLARIZATION = V\n\tSYMBOL_RATE = fast\n"      // 6-9
      "\tSERVICE_ID = 7\n"                                                         // 10: still Bad's
      "[Short]\n\tFREQUENCY = 10971000\n"                                          // 11-12: no polarization
      "[Open\n\tFREQUENCY = 1\n"                                                   // 13-14: name not closed
      "[Last]\n\tFREQUENCY = 12188000\n\tPOLARIZATION = H\n\tSYMBOL_RATE = 27500000\n"; // 15-18
  const dvb::dvbv5::TuningFile f = dvb::dvbv5::ParseTuningFile(text);
  ASSERT_FALSE(f.faults.empty());
  ASSERT_EQ(f.entries.size(), 2u);
  EXPECT_EQ(f.entries[0].name, "Good");
  EXPECT_EQ(f.entries[1].name, "Last");
  // Bad's SERVICE_ID = 7 comes after its fault; 0 here shows it was not carried over into Last.
  EXPECT_EQ(f.entries[1].serviceId, 0u);
  struct Want {
    int line;
    // Empty when the fault belongs to no named entry: a line before the first name, or a name that
    // is not closed.
    const char* entry;
    const char* errorPart;
  } want[] = {{1, "", "before the first [NAME]"},
              {9, "Bad", "SYMBOL_RATE 'fast'"},
              {11, "Short", "entry [Short] has no SYMBOL_RATE"},
              {13, "", "not closed"}};
  // The exact count matters: each spoiled entry gives one fault. Short lacks both symbol rate and
  // polarization but reports only the first, and the FREQUENCY under the unclosed [Open adds none
  // of its own.
  ASSERT_EQ(f.faults.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(f.faults[i].fault.line, want[i].line) << i;
    EXPECT_EQ(f.faults[i].entry, want[i].entry) << i;
    EXPECT_NE(f.faults[i].fault.text.find(want[i].errorPart), std::string::npos) << f.faults[i].fault.text;
  }
  EXPECT_EQ(f.faults[0].fault.line, 1);
}

// Writes entries and parses them again, so writer and parser have to agree on every field compared
// below.
TEST(Dvbv5File, AChannelFileReadsBackAsWritten) {
  TuningEntry tv;
  // Each bracket and the line end becomes a blank, and blanks at the end are cut: "Trell One
  // [HD]\n" is written as "Trell One  HD", with two blanks where " [" stood.
  tv.name = "Trell One [HD]\n";  // brackets and a line end from a stream's tables
  tv.frequencyKHz = 11778000;
  tv.polarization = Polarization::kVertical;
  tv.symbolRate = 27500000;
  tv.modulation = "QPSK";
  tv.innerFec = "AUTO";
  tv.lnb = "UNIVERSAL";
  tv.satNumber = 0;
  tv.serviceId = 101;
  tv.videoPids = {0x101};
  tv.audioPids = {0x102, 0x103};
  // Copied from tv, so the tuning fields stay the same and only what is reassigned below differs.
  TuningEntry radio = tv;
  radio.name = "Trell Radio";
  radio.serviceId = 102;
  radio.videoPids.clear();
  radio.audioPids = {0x112};
  // Not set, so the writer has to leave the line out: the parser accepts only 0 to 3 and would
  // report a fault.
  radio.satNumber = -1;
  radio.lnb.clear();

  // A name of nothing but what a line cannot hold keeps the service's number, not "[]".
  TuningEntry blank = radio;
  // All three characters are ones a name cannot hold, so nothing is left and the name is built
  // from serviceId.
  blank.name = "[\x01]";
  blank.serviceId = 103;
  const dvb::dvbv5::TuningFile blankBack = dvb::dvbv5::ParseTuningFile(dvb::dvbv5::WriteChannelFile({blank}));
  ASSERT_TRUE(blankBack.faults.empty()) << blankBack.faults[0].fault.text;
  EXPECT_EQ(blankBack.entries[0].name, "service 103");

  const std::string text = dvb::dvbv5::WriteChannelFile({tv, radio});
  // PIDs are written in decimal and lists are separated by blanks: 0x101 is 257, 0x102 and 0x103
  // are 258 and 259.
  EXPECT_NE(text.find("[Trell One  HD]\n\tSERVICE_ID = 101\n\tVIDEO_PID = 257\n\tAUDIO_PID = 258 259\n"),
            std::string::npos)
      << text;
  const dvb::dvbv5::TuningFile back = dvb::dvbv5::ParseTuningFile(text);
  ASSERT_TRUE(back.faults.empty()) << back.faults[0].fault.line << ": " << back.faults[0].fault.text << "\n" << text;
  ASSERT_EQ(back.entries.size(), 2u);
  const TuningEntry& a = back.entries[0];
  EXPECT_EQ(a.name, "Trell One  HD");
  EXPECT_EQ(a.frequencyKHz, tv.frequencyKHz);
  EXPECT_EQ(a.polarization, tv.polarization);
  EXPECT_EQ(a.symbolRate, tv.symbolRate);
  EXPECT_EQ(a.modulation, "QPSK");
  EXPECT_EQ(a.innerFec, "AUTO");
  EXPECT_EQ(a.lnb, "UNIVERSAL");
  EXPECT_EQ(a.satNumber, 0);
  EXPECT_EQ(a.serviceId, 101u);
  EXPECT_EQ(a.videoPids, tv.videoPids);
  EXPECT_EQ(a.audioPids, tv.audioPids);
  const TuningEntry& b = back.entries[1];
  EXPECT_EQ(b.name, "Trell Radio");
  // Shows that an empty list comes back empty, without a fault and without taking over the PIDs of
  // the entry before.
  EXPECT_TRUE(b.videoPids.empty());
  EXPECT_EQ(b.satNumber, -1);
  EXPECT_EQ(b.lnb, "");
}

// The table Debian's dtv-scan-tables installs for Hotbird 13.0E (scripts/bootstrap.sh installs it).
TEST(Dvbv5File, ReadsTheInstalledHotbirdTable) {
  std::ifstream in("/usr/share/dvb/dvb-s/Hotbird-13.0E", std::ios::binary);
  // A machine without the table fails this test; it is not skipped.
  ASSERT_TRUE(in) << "dtv-scan-tables is not installed";
  std::stringstream s;
  s << in.rdbuf();
  const dvb::dvbv5::TuningFile f = dvb::dvbv5::ParseTuningFile(s.str());
  ASSERT_TRUE(f.faults.empty()) << f.faults[0].fault.line << ": " << f.faults[0].fault.text;
  // This count and the 91 below belong to the installed table, so a package that changes the table
  // changes them too.
  EXPECT_EQ(f.entries.size(), 95u);
  int receivable = 0;
  for (const TuningEntry& e : f.entries) {
    // The satellite band from 10.7 to 12.75 GHz, in kHz; a frequency read in the wrong unit would
    // fall outside it.
    EXPECT_GE(e.frequencyKHz, 10700000u);
    EXPECT_LE(e.frequencyKHz, 12750000u);
    // An empty reason counts as 1, so the sum is the number of entries the card can receive.
    receivable += dvb::dvbv5::WhyNotReceivable(e).empty();
  }
  // The other four of the 95 are refused with a reason, yet they still parse without a fault.
  EXPECT_EQ(receivable, 91);
}

}  // namespace
