// Each table's writer against its own reader: what the simulated satellite and the capture's
// filter write is what a scan reads back, field for field, over section boundaries.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "dvb/tables/nit.h"
#include "dvb/tables/pat.h"
#include "dvb/tables/pmt.h"
#include "dvb/tables/sdt.h"

namespace {

using dvb::tables::NitTransport;

// Builds a transport whose varied fields come from the caller while network, frequency and symbol
// rate stay fixed. Service ids are ts * 1000 + i, so a service that lands in the wrong transport
// on reading shows up. The largest id used, 40002, still fits 16 bits.
NitTransport Transport(uint16_t ts, char polarization, bool s2, uint8_t modulation, uint8_t fec, size_t services) {
  NitTransport t{};
  t.transportStreamId = ts;
  t.originalNetworkId = 0xFF01;
  t.frequencyKHz = 11778000;
  t.polarization = polarization;
  t.symbolRate = 27500000;
  t.dvbS2 = s2;
  t.modulation = modulation;
  t.fec = fec;
  for (size_t i = 0; i < services; ++i) t.services.push_back({static_cast<uint16_t>(ts * 1000 + i), 0x01});
  return t;
}

TEST(Tables, NitReadsBackEveryTransportItsWriterListed) {
  // Every polarization, both systems, a service list longer than one descriptor holds, and
  // enough transports for several sections.
  dvb::tables::Nit written{0xFF01, "Trell Sat", {}};
  // Indexed by n % 4, so the terminating null of the literal is never picked.
  const char polarizations[] = "HVLR";
  for (uint16_t n = 1; n <= 40; ++n) {
    // Transport 7 gets 200 services. At three bytes each they need 600 bytes, more than the 255 a
    // descriptor's length byte can state, so the writer has to split the list and the reader has
    // to join it again. The moduli differ between fields, so systems, modulations and FEC values
    // meet in many combinations.
    written.transports.push_back(Transport(n, polarizations[n % 4], n % 2 == 0, n % 4, n % 10, n == 7 ? 200 : 3));
  }
  const dvb::psi::Sections sections = dvb::tables::WriteNit(written, 3);
  // Guards the test itself: with a single section the loop below would prove nothing about
  // transports spread over section boundaries.
  ASSERT_GT(sections.size(), 1u);
  const std::optional<dvb::tables::Nit> read = dvb::tables::ReadNit(sections);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->networkId, 0xFF01);
  EXPECT_EQ(read->networkName, "Trell Sat");
  ASSERT_EQ(read->transports.size(), written.transports.size());
  for (size_t i = 0; i < written.transports.size(); ++i) {
    const NitTransport& w = written.transports[i];
    const NitTransport& r = read->transports[i];
    SCOPED_TRACE("transport " + std::to_string(w.transportStreamId));
    EXPECT_EQ(r.transportStreamId, w.transportStreamId);
    EXPECT_EQ(r.originalNetworkId, w.originalNetworkId);
    EXPECT_EQ(r.frequencyKHz, w.frequencyKHz);
    EXPECT_EQ(r.polarization, w.polarization);
    EXPECT_EQ(r.symbolRate, w.symbolRate);
    EXPECT_EQ(r.dvbS2, w.dvbS2);
    EXPECT_EQ(r.modulation, w.modulation);
    EXPECT_EQ(r.fec, w.fec);
    ASSERT_EQ(r.services.size(), w.services.size());
    for (size_t s = 0; s < w.services.size(); ++s) EXPECT_EQ(r.services[s].serviceId, w.services[s].serviceId);
  }
}

TEST(Tables, NitTransportWithoutFrequencyCarriesNoDeliveryParameters) {
  // A value-initialised transport has frequency 0, which stands for no delivery data here. The
  // empty network name is written and read along the way.
  dvb::tables::Nit written{1, "", {NitTransport{}}};
  written.transports[0].transportStreamId = 9;
  const std::optional<dvb::tables::Nit> read = dvb::tables::ReadNit(dvb::tables::WriteNit(written, 0));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->transports.size(), 1u);
  EXPECT_EQ(read->transports[0].transportStreamId, 9);
  // Zero rather than one of the letters H, V, L or R, so a caller can tell an absent polarization
  // from a real one.
  EXPECT_EQ(read->transports[0].polarization, 0);
  EXPECT_EQ(read->transports[0].frequencyKHz, 0u);
}

TEST(Tables, SdtItemsReadBackByteForByteAndRewriteToTheSameServices) {
  std::vector<std::vector<uint8_t>> items;
  for (uint16_t n = 1; n <= 120; ++n) {
    // The shortest entry is 30 bytes: 5 of head, 3 for tag, length and type, then 1 + 11 for the
    // provider and 1 + 9 for the name. 120 of them exceed 3600 bytes, while an SDT section ends at
    // 1024.
    items.push_back(dvb::tables::SdtServiceItem({n, 0x02, "Trell Media", "Service " + std::to_string(n)}, 4));
  }
  const dvb::psi::Sections sections = dvb::tables::WriteSdt(7, 0xFF01, 0, items);
  ASSERT_GT(sections.size(), 1u);
  const std::optional<dvb::tables::SdtItems> read = dvb::tables::ReadSdtItems(sections);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->originalNetworkId, 0xFF01);
  ASSERT_EQ(read->services.size(), items.size());
  std::vector<std::vector<uint8_t>> kept;
  for (size_t i = 0; i < items.size(); ++i) {
    const dvb::tables::SdtItem& s = read->services[i];
    // An SdtItem gives a start and a size, not a container, so the bytes are copied out before
    // they are compared and kept.
    const std::vector<uint8_t> bytes(s.bytes, s.bytes + s.size);
    EXPECT_EQ(s.serviceId, i + 1);
    EXPECT_EQ(bytes, items[i]);
    // Keeps indexes 0, 3, 6 and so on up to 117, which are 40 services with ids 1, 4, 7. That is
    // why services[1] of the rewritten table is service 4.
    if (i % 3 == 0) kept.push_back(bytes);
  }
  const std::optional<dvb::tables::Sdt> rewritten = dvb::tables::ReadSdt(dvb::tables::WriteSdt(7, 0xFF01, 1, kept));
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(rewritten->transportStreamId, 7);
  ASSERT_EQ(rewritten->services.size(), kept.size());
  EXPECT_EQ(rewritten->services[1].serviceId, 4);
  EXPECT_EQ(rewritten->services[1].serviceType, 0x02);
  EXPECT_EQ(rewritten->services[1].provider, "Trell Media");
  EXPECT_EQ(rewritten->services[1].name, "Service 4");
}

// Each name in the table its writer was given reads back as it was written; one the table cannot
// carry goes out in UTF-8, and bytes that are no UTF-8 as U+FFFD.
TEST(Tables, SdtNamesReadBackInUtf8WhateverTableTheyWereWrittenIn) {
  using dvb::text::Charset;
  struct Case {
    const char* name;
    Charset charset;
    uint8_t firstByte;  // of the name as written
    const char* read;
  } const cases[] = {
      {"Télé", Charset::kIso6937, 'T', "Télé"},
      {"Первый", Charset::kIso8859_5, 0x01, "Первый"},
      {"Łódź", Charset::kIso8859_2, 0x10, "Łódź"},
      {"東方衛視", Charset::kUcs2, 0x11, "東方衛視"},
      {"中文台", Charset::kGb2312, 0x13, "中文台"},
      {"Первый", Charset::kIso8859_7, 0x15, "Первый"},  // no Cyrillic in Greek
      {"Caf\xC3", Charset::kIso6937, 0x15, "Caf\uFFFD"},
  };
  std::vector<std::vector<uint8_t>> items;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const dvb::tables::SdtService service{static_cast<uint16_t>(i + 1), 1, "Trell", cases[i].name, cases[i].charset};
    items.push_back(dvb::tables::SdtServiceItem(service, 4));
    // The entry's head, the descriptor's tag, length and type, the provider, the name's length.
    const size_t nameAt = 5 + 3 + 1 + 5 + 1;
    // Looks at the raw byte because a reader and writer that shared a wrong table selector would
    // still agree with each other. Latin text in ISO 6937 has no selector, so its first byte is
    // the letter itself.
    EXPECT_EQ(items.back()[nameAt], cases[i].firstByte) << cases[i].name;
  }
  const std::optional<dvb::tables::Sdt> read = dvb::tables::ReadSdt(dvb::tables::WriteSdt(7, 0xFF01, 0, items));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->services.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(read->services[i].name, cases[i].read) << cases[i].name;
}

TEST(Tables, SdtItemsOfACutSectionAreNone) {
  // Byte 14 follows the section's 11 header bytes, the service id and a flags byte. Its low four
  // bits are the top of the loop length, so 0x8F claims at least 0xF00 bytes and leaves the
  // running status of 4 in the upper three bits.
  dvb::psi::Sections sections = dvb::tables::WriteSdt(7, 0xFF01, 0, {dvb::tables::SdtServiceItem({1, 1, "", "One"}, 4)});
  // An entry whose descriptor loop runs past the section's end.
  sections[0][14] = 0x8F;
  EXPECT_FALSE(dvb::tables::ReadSdtItems(sections));
}

TEST(Tables, PatAndPmtReadBackWhatTheirWritersListed) {
  // Program number 0 is the PAT's entry for the network PID, not a program. It takes index 0, so
  // program n sits at index n below.
  std::vector<std::vector<uint8_t>> items = {dvb::tables::PatItem({0, 0x0010})};
  for (uint16_t n = 1; n <= 300; ++n) items.push_back(dvb::tables::PatItem({n, static_cast<uint16_t>(0x1000 + n)}));
  const dvb::psi::Sections pat = dvb::tables::WritePat(7, 0, items);
  // Each entry is 4 bytes and a section of at most 1024 bytes has 12 of overhead, which leaves
  // room for 253. The 301 entries therefore need exactly two sections.
  ASSERT_EQ(pat.size(), 2u);
  const std::optional<dvb::tables::Pat> read = dvb::tables::ReadPat(pat);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->transportStreamId, 7);
  ASSERT_EQ(read->programs.size(), 301u);
  EXPECT_EQ(read->programs[0].pmtPid, 0x0010);
  EXPECT_EQ(read->programs[300].programNumber, 300);
  EXPECT_EQ(read->programs[300].pmtPid, 0x1000 + 300);

  const std::optional<dvb::tables::Pmt> pmt =
      dvb::tables::ReadPmt(dvb::tables::WritePmt({101, 0x1FFE, {{0x02, 0x100}, {0x03, 0x1FFF}}}, 0));
  ASSERT_TRUE(pmt);
  EXPECT_EQ(pmt->programNumber, 101);
  EXPECT_EQ(pmt->pcrPid, 0x1FFE);
  ASSERT_EQ(pmt->streams.size(), 2u);
  EXPECT_EQ(pmt->streams[1].streamType, 0x03);
  // 0x1FFF sets all 13 bits of a PID, so a mask that is too narrow in the writer or reader would
  // change it.
  EXPECT_EQ(pmt->streams[1].pid, 0x1FFF);
}

}  // namespace
