// Sample lengths at their extremes through the real buffer callback, linked in from the
// plug-in's objects (the buffer callback is not exported). Each sample lies at the very end of
// readable memory, with a no-access page after it, so a read past its length faults; an empty
// or negative one points at the no-access page itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "plugin/device_state.h"
#include "tests/common/numbered_stream.h"
#include "plugin/delivery.h"

namespace {

constexpr int32_t kPacket = 188;

// The source as one endless byte stream, read from any position.
void StreamBytes(uint64_t from, uint8_t* out, size_t count) {
  uint8_t packet[kPacket];
  uint32_t current = UINT32_MAX;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t at = from + i;
    const uint32_t k = static_cast<uint32_t>(at / kPacket);
    if (k != current) teststream::WritePacket({}, current = k, packet);
    out[i] = packet[at % kPacket];
  }
}

// What the host received, against the source's packets in order.
struct HostRecord {
  uint32_t next = 0;  // the source packet expected next
  uint32_t received = 0;
  uint32_t skipped = 0;  // source packets that never came
  uint32_t wrong = 0;    // a packet repeated, out of order, or not the source's bytes
  std::vector<int32_t> lengths;
};
HostRecord host;

int32_t __stdcall HostSink(const uint8_t* packet, int32_t length) {
  if (length != kPacket) host.lengths.push_back(length);
  const uint32_t k = teststream::PacketNumber(packet);
  uint8_t want[kPacket];
  teststream::WritePacket({}, k, want);
  if (k < host.next || memcmp(packet, want, kPacket) != 0) ++host.wrong;
  if (k > host.next) host.skipped += k - host.next;
  host.next = k + 1;
  ++host.received;
  return 0;
}

// `length` bytes that end where readable memory ends.
class GuardedSample {
 public:
  explicit GuardedSample(int32_t length) {
    const size_t bytes = length > 0 ? static_cast<size_t>(length) : 0;
    readable_ = (bytes + kPage - 1) / kPage * kPage;
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, readable_ + kPage, MEM_RESERVE, PAGE_NOACCESS));
    if (readable_) VirtualAlloc(base_, readable_, MEM_COMMIT, PAGE_READWRITE);
    data_ = base_ + readable_ - bytes;
  }
  ~GuardedSample() { VirtualFree(base_, 0, MEM_RELEASE); }
  GuardedSample(const GuardedSample&) = delete;
  GuardedSample& operator=(const GuardedSample&) = delete;
  uint8_t* data() const { return data_; }

 private:
  static constexpr size_t kPage = 4096;
  uint8_t* base_;
  size_t readable_;
  uint8_t* data_;
};

// The callback a graph is handed when its road opens.
trell::BufferCallback Road() {
  static const trell::BufferCallback road = trell::BeginPacketDelivery();
  return road;
}

struct Feeder {
  uint64_t at = 0;  // stream position of the next byte to feed

  // A sample of the stream's next `length` bytes; a dropped one gives the same bytes again.
  uint32_t Feed(int32_t length, bool taken) {
    GuardedSample sample(length);
    if (length > 0) StreamBytes(at, sample.data(), static_cast<size_t>(length));
    const uint32_t before = host.received;
    EXPECT_EQ(Road()(sample.data(), length), 0);
    if (taken) at += static_cast<uint64_t>(length);
    return host.received - before;
  }
};

struct LengthCase {
  const char* name;
  int32_t length;
  bool taken;
  uint32_t delivered;  // by that sample: 100 bytes of a cut packet are carried before it
  uint32_t lost;       // 1: the carried packet went with a dropped sample that held its rest
};

constexpr int32_t kBatch = 512 * kPacket;

const LengthCase kLengths[] = {
    {"lowest length", INT32_MIN, false, 0, 0},
    {"-1", -1, false, 0, 0},
    {"0", 0, false, 0, 0},
    {"1", 1, false, 0, 1},
    {"one packet", kPacket, false, 0, 1},
    {"one short of three packets", 3 * kPacket - 1, false, 0, 1},
    // 88 bytes complete the carried packet; the sync byte at 88 is followed by two more.
    {"the shortest taken", 3 * kPacket, true, 1 + 2, 0},
    {"the whole batch", kBatch, true, 1 + 511, 0},
    {"one packet more than the batch", kBatch + kPacket, true, 1 + 512, 0},
    {"1 MB", 1 << 20, true, 1 + (((1 << 20) - 88) / kPacket), 0},
};

class BufferLengths : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mutex_ = CreateMutexA(nullptr, FALSE, trell::kDeviceMutexName);
    trell::deviceState.deviceMutex = mutex_;
    trell::deviceState.tsCallback.store(&HostSink);
  }
  static void TearDownTestSuite() { CloseHandle(mutex_); }
  static HANDLE mutex_;
};
HANDLE BufferLengths::mutex_ = nullptr;

TEST_F(BufferLengths, EachLengthIsTakenOrDroppedWholeAndTheStreamGoesOnUnbroken) {
  Feeder feeder;
  for (const LengthCase& c : kLengths) {
    SCOPED_TRACE(c.name);
    host = HostRecord{};
    host.next = static_cast<uint32_t>(feeder.at / kPacket);
    // Three packets and the first 100 bytes of the next: carried into the sample under test.
    feeder.at -= feeder.at % kPacket;
    EXPECT_EQ(feeder.Feed(3 * kPacket + 100, true), 3u);
    EXPECT_EQ(feeder.Feed(c.length, c.taken), c.delivered);
    // The stream after it, from the dropped sample's own bytes when it was dropped.
    feeder.Feed(3 * kPacket + 50, true);
    EXPECT_EQ(host.wrong, 0u) << "a packet repeated, reordered or changed";
    EXPECT_EQ(host.skipped, c.lost);
    EXPECT_EQ(host.next, static_cast<uint32_t>(feeder.at / kPacket)) << "the stream stopped short";
    EXPECT_TRUE(host.lengths.empty()) << "a packet of length " << host.lengths[0];
  }
}

}  // namespace
