// The grabber's buffer callback with its lock and the host's packet callback, linked in from
// the plug-in's objects: the buffer callback is not exported.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "plugin/core/ts_packet.h"
#include "plugin/device_state.h"
#include "tests/win32/support/mutex_hold.h"
#include "tests/common/numbered_stream.h"
#include "plugin/delivery.h"

namespace {

using trell::deviceState;
using trell::kPacketSize;

// The callback a graph is handed when its road opens; a test may open the next graph's.
trell::BufferCallback road = nullptr;
int32_t TsBufferCallback(const uint8_t* data, int32_t length) {
  if (!road) road = trell::BeginPacketDelivery();
  return road(data, length);
}

struct Delivery {
  std::vector<std::vector<uint8_t>> packets;
  std::vector<int32_t> lengths;
  std::vector<char> receiver;
};
Delivery delivery;

void Record(char who, const uint8_t* packet, int32_t length) {
  delivery.packets.emplace_back(packet, packet + kPacketSize);
  delivery.lengths.push_back(length);
  delivery.receiver.push_back(who);
}

int32_t __stdcall HostA(const uint8_t* packet, int32_t length) {
  Record('A', packet, length);
  return 7;
}

int32_t __stdcall HostB(const uint8_t* packet, int32_t length) {
  Record('B', packet, length);
  return 0;
}

// Hands over to HostB after its first packet, as a host may from inside its callback.
int32_t __stdcall HostSwitchingToB(const uint8_t* packet, int32_t length) {
  Record('A', packet, length);
  deviceState.tsCallback.store(&HostB);
  return 0;
}

// Whether another thread can take the mutex while the host's callback runs.
std::atomic<DWORD> waitFromElsewhere{0};
int32_t __stdcall HostProbingTheLock(const uint8_t* packet, int32_t length) {
  Record('A', packet, length);
  waitFromElsewhere = simtest::WaitFromAnotherThread(trell::kDeviceMutexName);
  return 0;
}

// Numbered packets, packet k on PID 0x100 + k.
std::vector<uint8_t> Stream(int packets) {
  return teststream::Stream(static_cast<uint32_t>(packets), {0x100, 0x1EFF, 0});
}

std::vector<uint8_t> Packet(const std::vector<uint8_t>& stream, int k) {
  return std::vector<uint8_t>(stream.begin() + k * kPacketSize, stream.begin() + (k + 1) * kPacketSize);
}

int32_t Feed(const std::vector<uint8_t>& s, size_t from, size_t count) {
  return TsBufferCallback(s.data() + from, static_cast<int32_t>(count));
}

class PacketPath : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mutex_ = CreateMutexA(nullptr, FALSE, trell::kDeviceMutexName);
    ASSERT_NE(mutex_, nullptr);
    deviceState.deviceMutex = mutex_;
  }
  static void TearDownTestSuite() { CloseHandle(mutex_); }

  // A sample that begins aligned and ends on a packet boundary leaves nothing carried.
  void SetUp() override {
    deviceState.tsCallback.store(nullptr);
    const std::vector<uint8_t> clean = Stream(3);
    Feed(clean, 0, clean.size());
    delivery = Delivery{};
  }

  static HANDLE mutex_;
};
HANDLE PacketPath::mutex_ = nullptr;

TEST_F(PacketPath, HostGetsEachPacketWithLength188InStreamOrder) {
  deviceState.tsCallback.store(&HostA);
  const std::vector<uint8_t> s = Stream(13);
  // Cut inside packet 4 and again inside packet 9.
  EXPECT_EQ(Feed(s, 0, 4 * kPacketSize + 30), 0);
  EXPECT_EQ(Feed(s, 4 * kPacketSize + 30, 5 * kPacketSize), 0);
  EXPECT_EQ(Feed(s, 9 * kPacketSize + 30, 4 * kPacketSize - 30), 0);
  ASSERT_EQ(delivery.packets.size(), 13u);
  for (int k = 0; k < 13; ++k) {
    EXPECT_EQ(delivery.packets[k], Packet(s, k)) << "packet " << k;
    EXPECT_EQ(delivery.lengths[k], kPacketSize);
  }
}

TEST_F(PacketPath, EveryPathReturnsZero) {
  deviceState.tsCallback.store(&HostA);
  const std::vector<uint8_t> s = Stream(4);
  std::vector<uint8_t> noSync(1000, 0x00);
  EXPECT_EQ(Feed(s, 0, 563), 0);
  EXPECT_EQ(TsBufferCallback(s.data(), -5), 0);
  EXPECT_EQ(Feed(noSync, 0, noSync.size()), 0);
  EXPECT_EQ(Feed(s, 0, s.size()), 0);
  EXPECT_EQ(delivery.packets.size(), 4u);
}

TEST_F(PacketPath, WithoutAHostCallbackPacketsAreDroppedButTheCutPacketIsKept) {
  const std::vector<uint8_t> s = Stream(8);
  Feed(s, 0, 3 * kPacketSize + 100);  // no host callback yet
  EXPECT_TRUE(delivery.packets.empty());
  deviceState.tsCallback.store(&HostA);
  Feed(s, 3 * kPacketSize + 100, 5 * kPacketSize - 100);
  ASSERT_EQ(delivery.packets.size(), 5u);
  EXPECT_EQ(delivery.packets[0], Packet(s, 3));
  EXPECT_EQ(delivery.packets[4], Packet(s, 7));
}

TEST_F(PacketPath, TheHostCallbackIsReadAfreshForEveryPacket) {
  deviceState.tsCallback.store(&HostSwitchingToB);
  const std::vector<uint8_t> s = Stream(4);
  Feed(s, 0, s.size());
  EXPECT_EQ(delivery.receiver, (std::vector<char>{'A', 'B', 'B', 'B'}));
}

TEST_F(PacketPath, TheHostCallbackRunsWithTheDeviceMutexHeld) {
  deviceState.tsCallback.store(&HostProbingTheLock);
  const std::vector<uint8_t> s = Stream(3);
  Feed(s, 0, s.size());
  ASSERT_EQ(delivery.packets.size(), 3u);
  EXPECT_EQ(waitFromElsewhere.load(), static_cast<DWORD>(WAIT_TIMEOUT));
  // And the mutex is free again once the callback has returned.
  simtest::MutexHold free(mutex_, 0);
  ASSERT_EQ(free.wait(), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(PacketPath, AHolderOfTheMutexHoldsBackDeliveryUntilItReleases) {
  deviceState.tsCallback.store(&HostA);
  const std::vector<uint8_t> s = Stream(3);
  std::atomic<bool> returned{false};
  std::thread streaming;
  {
    // This thread plays a tune in progress.
    simtest::MutexHold tune(mutex_);
    ASSERT_EQ(tune.wait(), static_cast<DWORD>(WAIT_OBJECT_0));
    streaming = std::thread([&] {
      Feed(s, 0, s.size());
      returned = true;
    });
    Sleep(150);
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(delivery.packets.empty());
  }
  streaming.join();
  EXPECT_EQ(delivery.packets.size(), 3u);
}

// A graph's stream ends inside a packet; the next graph's stream begins inside another, with
// leading bytes that happen to add up to 188 with the carried ones. Joined, they would reach
// the host as one packet made of two streams.
TEST_F(PacketPath, TheNextGraphsStreamDoesNotCompleteAPacketCutInTheLastOne) {
  deviceState.tsCallback.store(&HostA);
  const std::vector<uint8_t> last = Stream(4);
  Feed(last, 0, 3 * kPacketSize + 88);
  ASSERT_EQ(delivery.packets.size(), 3u);

  trell::EndPacketDelivery();
  road = trell::BeginPacketDelivery();
  const std::vector<uint8_t> next = teststream::Stream(6, {0x200, 0x1EFF, 0});
  // Caught 100 bytes before the end of its first packet.
  Feed(next, kPacketSize - 100, 5 * kPacketSize + 100);
  ASSERT_EQ(delivery.packets.size(), 8u);
  for (int k = 1; k < 6; ++k) EXPECT_EQ(delivery.packets[2 + k], Packet(next, k)) << "packet " << k;
}

}  // namespace
