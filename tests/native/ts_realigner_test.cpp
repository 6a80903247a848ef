#include "plugin/core/ts_realigner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/common/numbered_stream.h"

namespace trell {
namespace {

using Bytes = std::vector<uint8_t>;

// Sample bytes that are never a sync byte and never form a null PID, so that only the sync
// bytes and PIDs a case places take part. Each position's value differs from its
// neighbours', so a packet taken from the wrong offset does not compare equal.
Bytes Filler(int32_t length, uint8_t salt) {
  Bytes bytes(length > 0 ? static_cast<std::size_t>(length) : 0);
  for (std::size_t p = 0; p < bytes.size(); ++p) {
    uint8_t b = static_cast<uint8_t>((p * 7 + salt) % 251);
    bytes[p] = b == kSyncByte ? 0x11 : b;
  }
  return bytes;
}

// Sync bytes at first, first + 188, ... below length.
std::vector<int32_t> AlignedFrom(int32_t first, int32_t length) {
  std::vector<int32_t> syncs;
  for (int32_t p = first; p < length; p += kPacketSize) syncs.push_back(p);
  return syncs;
}

std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct PidBytes {
  int32_t at;  // offset of the packet's sync byte
  uint8_t second;
  uint8_t third;
};

// Collects what reaches the sink and checks that every packet starts with its sync byte and
// lies whole in the sample being handled or in the carry (the joined packet).
struct Recorder {
  const TsRealigner* realigner;
  std::vector<Bytes> packets;
  const uint8_t* sampleBegin = nullptr;
  const uint8_t* sampleEnd = nullptr;
  bool allWhole = true;

  void Sample(const uint8_t* data, int32_t length) {
    sampleBegin = data;
    sampleEnd = length > 0 ? data + length : data;
  }
  void operator()(TsPacketView packet) {
    const uint8_t* p = packet.data();
    const bool inSample = p >= sampleBegin && p + kPacketSize <= sampleEnd;
    if (!(inSample || p == realigner->carry) || p[0] != kSyncByte) allWhole = false;
    packets.emplace_back(p, p + kPacketSize);
  }
};

class TsRealignerTest : public ::testing::Test {
 protected:
  // Carried bytes of a packet cut at the end of an earlier sample.
  void Carry(int32_t count) {
    for (int32_t p = 0; p < count; ++p) r->carry[p] = p == 0 ? kSyncByte : static_cast<uint8_t>(0xC0 ^ p);
    r->carryCount = count;
  }
  Bytes Carried() const { return Bytes(r->carry, r->carry + r->carryCount); }

  std::unique_ptr<TsRealigner> r = std::make_unique<TsRealigner>();
  Recorder sink{r.get(), {}};
};

struct Case {
  const char* name;
  int32_t carriedBefore;
  int32_t length;
  std::vector<int32_t> syncs;
  std::vector<PidBytes> pids;
  // Offsets of the delivered packets in the sample, in order; -1 is the joined packet.
  std::vector<int32_t> delivered;
  // Carry afterwards: count and the sample offset it comes from; -1 keeps the old carry.
  int32_t carriedAfter;
  int32_t carriedFrom;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"cut packet completed", 88, 1000, AlignedFrom(100, 1000), {}, {-1, 100, 288, 476, 664}, 148, 852},
      {"cut packet that does not add up is dropped", 50, 1000, AlignedFrom(100, 1000), {},
       {100, 288, 476, 664}, 148, 852},
      {"joined packet comes before the sample's own", 100, 1000, AlignedFrom(88, 1000), {},
       {-1, 88, 276, 464, 652}, 160, 840},
      {"one byte short of three packets drops the carry too", 88, 563, {0, 188, 376}, {}, {}, 0, 563},
      {"empty sample", 88, 0, {}, {}, {}, 88, -1},
      {"negative length", 88, -1, {}, {}, {}, 88, -1},
      {"most negative length", 88, INT32_MIN, {}, {}, {}, 88, -1},
      {"three packets exactly, aligned at 0, drops the carry", 88, 564, {0, 188, 376}, {},
       {0, 188, 376}, 0, 564},
      {"last alignment position completes a one-byte carry", 1, 564, {187, 375, 563}, {},
       {-1, 187, 375}, 1, 563},
      {"last alignment position with a two-byte carry", 2, 564, {187, 375, 563}, {}, {187, 375}, 1, 563},
      {"no alignment drops the sample and the carry", 88, 1000, {}, {}, {}, 0, 1000},
      {"alignment past the first 188 positions is found", 88, 1000, {188, 376, 564, 752}, {},
       {188, 376, 564}, 0, 1000},
      {"two sync bytes are not an alignment", 0, 950, {5, 193, 10, 198, 386, 574, 762}, {},
       {10, 198, 386, 574, 762}, 0, 950},
      {"a block not followed by a sync byte is no packet", 0, 940, {0, 188, 376}, {}, {0, 188}, 0, 940},
      {"a lost sync byte costs the block before it too", 0, 1692, {0, 188, 376, 564, 940, 1128, 1316, 1504},
       {}, {0, 188, 376, 940, 1128, 1316, 1504}, 0, 1692},
      {"alignment found again after a corrupt stretch", 0, 2000, Join(AlignedFrom(0, 700), AlignedFrom(901, 2000)),
       {}, {0, 188, 376, 901, 1089, 1277, 1465, 1653}, 159, 1841},
      {"a retune's splice: the old stream's packets, then the new one's", 138, 1500,
       Join(AlignedFrom(50, 700), AlignedFrom(777, 1500)), {}, {-1, 50, 238, 426, 777, 965, 1153}, 159, 1341},
      {"found again where three sync bytes still fit before the end", 0, 1000, {0, 188, 376, 436, 624, 812}, {},
       {0, 188, 436, 624, 812}, 0, 1000},
      {"found again by the two sync bytes that remain before the end", 0, 1000, {0, 188, 376, 700, 888}, {},
       {0, 188, 700}, 112, 888},
      {"a lone sync byte among the last 188 is carried as a packet's start", 0, 1000, {0, 188, 376, 900}, {},
       {0, 188}, 100, 900},
      {"nothing carried joins no block, whatever the alignment", 0, 1000, AlignedFrom(188, 1000), {},
       {188, 376, 564, 752}, 60, 940},
      {"a carry that no longer fits a sample starting with a corrupt stretch", 88, 1200,
       Join({100}, AlignedFrom(300, 1200)), {}, {300, 488, 676, 864}, 148, 1052},
      {"null PIDs use only the low five bits of the second byte", 0, 752, AlignedFrom(0, 752),
       {{0, 0x1F, 0xFF}, {188, 0xFF, 0xFF}, {376, 0x1F, 0xFE}, {564, 0xE0, 0x00}}, {376, 564}, 0, 752},
      {"a null packet completed from the carry is dropped", 10, 1000, AlignedFrom(178, 1000),
       {{-1, 0x1F, 0xFF}}, {178, 366, 554, 742}, 70, 930},
      {"512 packets without a cut packet", 0, 512 * kPacketSize, AlignedFrom(0, 512 * kPacketSize), {},
       AlignedFrom(0, 512 * kPacketSize), 0, 512 * kPacketSize},
  };
  return cases;
}

TEST_F(TsRealignerTest, TableOfSamples) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    r = std::make_unique<TsRealigner>();
    sink = Recorder{r.get(), {}};
    Carry(c.carriedBefore);
    const Bytes carriedBefore = Carried();

    // Exactly the sample's bytes on the heap: a read past its end is caught.
    Bytes sample = Filler(c.length, 3);
    for (int32_t s : c.syncs) sample[s] = kSyncByte;
    for (const PidBytes& pid : c.pids) {
      if (pid.at < 0) {  // inside the carried part of the joined packet
        r->carry[1] = pid.second;
        r->carry[2] = pid.third;
        continue;
      }
      sample[pid.at + 1] = pid.second;
      sample[pid.at + 2] = pid.third;
    }
    const Bytes joined = [&] {
      Bytes j(r->carry, r->carry + r->carryCount);
      const int32_t need = kPacketSize - r->carryCount;
      if (static_cast<int32_t>(sample.size()) >= need) j.insert(j.end(), sample.begin(), sample.begin() + need);
      return j;
    }();

    const uint8_t* const data = c.length > 0 ? sample.data() : nullptr;
    sink.Sample(data, c.length);
    RealignBuffer(*r, data, c.length, sink);

    ASSERT_EQ(sink.packets.size(), c.delivered.size());
    for (std::size_t k = 0; k < c.delivered.size(); ++k) {
      const int32_t at = c.delivered[k];
      const Bytes expected = at < 0 ? joined : Bytes(sample.begin() + at, sample.begin() + at + kPacketSize);
      EXPECT_EQ(sink.packets[k], expected) << "packet " << k;
    }
    EXPECT_TRUE(sink.allWhole);
    if (c.carriedFrom < 0) {
      EXPECT_EQ(Carried(), carriedBefore);
    } else {
      ASSERT_EQ(r->carryCount, c.carriedAfter);
      EXPECT_EQ(Carried(), Bytes(sample.begin() + c.carriedFrom, sample.begin() + c.carriedFrom + c.carriedAfter));
    }
  }
}

TEST(TsPacket, ExactlyTheEightPidBytePairsOfPid0x1FFFAreNull) {
  uint8_t packet[kPacketSize] = {kSyncByte};
  int nulls = 0;
  for (int second = 0; second < 256; ++second) {
    for (int third = 0; third < 256; ++third) {
      packet[1] = static_cast<uint8_t>(second);
      packet[2] = static_cast<uint8_t>(third);
      const bool null = IsNullPacket(packet);
      ASSERT_EQ(null, TsPacketView(packet).pid() == kNullPid) << second << " " << third;
      if (null) {
        ++nulls;
        EXPECT_EQ(second & 0x1F, 0x1F);
        EXPECT_EQ(third, 0xFF);
      }
    }
  }
  EXPECT_EQ(nulls, 8);  // the three flag bits above the PID take any value
}

// A whole stream of numbered packets, PID k % 0x1FFF, never null.
Bytes Stream(int32_t packets) { return teststream::Stream(static_cast<uint32_t>(packets), {0, kNullPid, 0}); }

// Feeds `stream` cut into samples of the given sizes (cycled), from byte `skip` on, and
// returns what reached the sink.
std::vector<Bytes> Feed(TsRealigner& r, const Bytes& stream, int32_t skip, const std::vector<int32_t>& sizes,
                        bool* allWhole) {
  Recorder sink{&r, {}};
  std::size_t at = static_cast<std::size_t>(skip);
  for (std::size_t k = 0; at < stream.size(); ++k) {
    const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(sizes[k % sizes.size()]), stream.size() - at);
    Bytes sample(stream.begin() + at, stream.begin() + at + size);
    sink.Sample(sample.data(), static_cast<int32_t>(size));
    RealignBuffer(r, sample.data(), static_cast<int32_t>(size), sink);
    at += size;
  }
  *allWhole = sink.allWhole;
  return sink.packets;
}

Bytes PacketOf(const Bytes& stream, std::size_t k) {
  return Bytes(stream.begin() + k * kPacketSize, stream.begin() + (k + 1) * kPacketSize);
}

TEST(TsRealignerStream, AStreamCutAnywhereArrivesWholeAndInOrder) {
  struct Cut {
    const char* name;
    int32_t skip;  // bytes of a first packet lost before the first sample
    std::vector<int32_t> sizes;
    int32_t firstDelivered;
  };
  const int32_t packets = 2000;
  constexpr int32_t k512 = 512 * kPacketSize;
  const Cut cuts[] = {
      {"packet-sized samples", 0, {18800}, 0},
      {"uneven samples", 0, {1000, 564, 777, 5000, 613}, 0},
      {"one byte off 512 packets", 1, {k512}, 1},
      {"long samples", 1, {k512 + 1, 3 * k512 + 500, 2 * k512}, 1},
      {"from a cut start", 100, {k512, k512 + kPacketSize}, 1},
  };
  const Bytes stream = Stream(packets);
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    auto r = std::make_unique<TsRealigner>();
    bool whole = false;
    const std::vector<Bytes> got = Feed(*r, stream, cut.skip, cut.sizes, &whole);
    // The last sample may be short or leave a tail; everything before it must be there.
    ASSERT_GE(got.size(), 1500u);
    for (std::size_t k = 0; k < got.size(); ++k)
      ASSERT_EQ(got[k], PacketOf(stream, static_cast<std::size_t>(cut.firstDelivered) + k)) << "packet " << k;
    EXPECT_TRUE(whole);
  }
}

// A retune, or a corrupt stretch that shifts the stream, joins two streams at any byte. The
// first's packets arrive up to the last one followed by one of its own, the second's from its
// first whole packet on, whether the splice falls early or late in its sample or on a
// sample's edge.
TEST(TsRealignerStream, AfterASpliceTheSecondStreamArrivesFromItsFirstWholePacket) {
  const Bytes before = teststream::Stream(200, {0x100, 1, 0});
  const Bytes after = teststream::Stream(200, {0x200, 1, 0});
  struct Splice {
    const char* name;
    std::size_t cutBefore;  // bytes of the first stream kept
    std::size_t skipAfter;  // bytes of the second stream's start lost
    int32_t sampleSize;
  };
  const Splice splices[] = {
      {"mid-sample, both cut mid-packet", 7777, 100, 5000},
      {"mid-sample, the second starting whole", 7777, 0, 5000},
      {"at a packet edge of the first", 40 * kPacketSize, 37, 5000},
      {"on a sample's edge", 10000, 50, 5000},
      {"early in a sample", 10100, 150, 5000},
      {"within the last three packets of a sample", 9600, 0, 5000},
      {"within the last packet of a sample", 9900, 0, 5000},
      {"in long samples", 20000, 1, 96256},
  };
  for (const Splice& s : splices) {
    SCOPED_TRACE(s.name);
    Bytes stream(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(s.cutBefore));
    stream.insert(stream.end(), after.begin() + static_cast<std::ptrdiff_t>(s.skipAfter), after.end());
    auto r = std::make_unique<TsRealigner>();
    bool whole = false;
    const std::vector<Bytes> got = Feed(*r, stream, 0, {s.sampleSize}, &whole);
    EXPECT_TRUE(whole);

    std::vector<Bytes> expected;
    for (std::size_t k = 0; (k + 1) * kPacketSize < s.cutBefore; ++k) expected.push_back(PacketOf(before, k));
    for (std::size_t k = (s.skipAfter + kPacketSize - 1) / kPacketSize; k < 200; ++k)
      expected.push_back(PacketOf(after, k));
    // The stream's end may leave a short last sample behind.
    ASSERT_LE(got.size(), expected.size());
    ASSERT_GE(got.size() + 3, expected.size());
    for (std::size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], expected[k]) << "packet " << k;
  }
}

TEST(TsRealignerStream, ALongSampleIsDeliveredFromItselfInStreamOrder) {
  // A carried byte completed by the first, then 1636 packets and 50 bytes of the next.
  const int32_t packets = 1 + 3 * 512 + 100;
  const Bytes stream = Stream(packets);
  auto r = std::make_unique<TsRealigner>();
  std::memcpy(r->carry, stream.data(), 1);
  r->carryCount = 1;
  const int32_t length = static_cast<int32_t>(stream.size()) - 1 + 50;
  Bytes sample(stream.begin() + 1, stream.end());
  sample.insert(sample.end(), stream.begin(), stream.begin() + 50);
  std::vector<const uint8_t*> at;
  std::vector<Bytes> got;
  RealignBuffer(*r, sample.data(), length, [&](TsPacketView p) {
    at.push_back(p.data());
    got.emplace_back(p.data(), p.data() + kPacketSize);
  });

  ASSERT_EQ(got.size(), static_cast<std::size_t>(packets));
  EXPECT_EQ(at[0], r->carry);
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(got[k], PacketOf(stream, k));
    if (k > 0) ASSERT_EQ(at[k], sample.data() + 187 + (k - 1) * kPacketSize);
  }
  EXPECT_EQ(r->carryCount, 50);
}

TEST(TsRealignerStream, ASampleDroppedInsideACutPacketTakesTheCutPacketAlong) {
  const Bytes stream = Stream(20);
  auto r = std::make_unique<TsRealigner>();
  Recorder sink{r.get(), {}};
  auto at = [&](std::size_t packet, std::size_t byte) { return stream.begin() + packet * kPacketSize + byte; };
  // Packets 0-4 and 172 bytes of 5; a short sample with the rest of 5, all of 6 and 172
  // bytes of 7, dropped; then the rest of 7 and packets 8-19. The carried 172 bytes and the
  // 16 leading bytes add up to 188 but belong to two packets: nothing may join them.
  const Bytes first(stream.begin(), at(5, 172));
  const Bytes dropped(at(5, 172), at(7, 172));
  const Bytes last(at(7, 172), stream.end());
  ASSERT_LT(dropped.size(), static_cast<std::size_t>(kShortestBuffer));
  for (const Bytes* sample : {&first, &dropped, &last}) {
    sink.Sample(sample->data(), static_cast<int32_t>(sample->size()));
    RealignBuffer(*r, sample->data(), static_cast<int32_t>(sample->size()), sink);
  }
  std::vector<Bytes> expected;
  for (std::size_t k : {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})
    expected.emplace_back(at(k, 0), at(k + 1, 0));
  EXPECT_EQ(sink.packets, expected);
  EXPECT_TRUE(sink.allWhole);
}

}  // namespace
}  // namespace trell
