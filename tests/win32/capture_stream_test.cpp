// The card's transport stream from the capture filter to the host's packet callback, through
// Wine's graph and the plug-in's realignment: whole packets in order whatever the sample
// sizes, held back while another thread holds the device mutex, and none after the close.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

#include "eventually.h"
#include "host_view.h"
#include "mutex_hold.h"
#include "numbered_stream.h"
#include "sim_drivers.h"

using host::ThePlugin;
using simtest::Eventually;
using simtest::SimDrivers;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

constexpr int kStreamPackets = 60;
constexpr uint32_t kStreamBitRate = 40000000;

// Numbered packets, every seventh a null packet.
constexpr teststream::Shape kShape{0x100, 5, 7};

bool IsNullPacket(int index) { return kShape.IsNull(static_cast<uint32_t>(index)); }

const std::vector<uint8_t>& Stream() {
  static const std::vector<uint8_t> stream = teststream::Stream(kStreamPackets, kShape);
  return stream;
}

// The host's sink: checks every packet against the next one expected, in stream order with
// the null packets left out, and counts the calls that come after the host closed the card.
struct Sink {
  std::atomic<uint32_t> packets{0};
  std::atomic<uint32_t> wrong{0};
  std::atomic<uint32_t> late{0};
  std::atomic<bool> closed{false};
  int next = 0;  // index of the next packet expected; only the streaming thread touches it

  void Reset() {
    packets = 0;
    wrong = 0;
    late = 0;
    closed = false;
    next = 0;
  }
};
Sink sink;

int32_t __stdcall HostPacketSink(const uint8_t* packet, int32_t length) {
  if (sink.closed) ++sink.late;
  while (IsNullPacket(sink.next)) sink.next = (sink.next + 1) % kStreamPackets;
  if (length != 188 || memcmp(packet, &Stream()[188 * sink.next], 188) != 0) ++sink.wrong;
  sink.next = (sink.next + 1) % kStreamPackets;
  ++sink.packets;
  return 0;
}

class CaptureStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimCard_SetFilterFaults(0);
    SimCard_ResetFilterCounts();
    sink.Reset();
  }
  void TearDown() override {
    Close();
    SimCard_SetFilterFaults(0);
  }

  // Starts the stream afresh at its first byte and opens the card on it.
  static void Open(uint32_t bitRate = kStreamBitRate) {
    SimCard_SetStreamBytes(Stream().data(), static_cast<uint32_t>(Stream().size()), bitRate);
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  }

  // Closes the card; from then on any call of the sink counts as late.
  static void Close() {
    Ops().CloseDevice();
    sink.closed = true;
  }

  SimDrivers drivers_;
};

struct SampleSizes {
  const char* what;
  uint32_t kind;
  uint32_t low;
  uint32_t high;
};

TEST_F(CaptureStreamTest, EverySampleSizeDeliversTheWholePacketsInOrderWithoutNullPackets) {
  const SampleSizes kSizes[] = {
      {"whole packets", SIM_SAMPLES_FIXED, 188 * 20, 0},
      {"one byte past whole packets", SIM_SAMPLES_FIXED, 188 * 5 + 1, 0},
      {"one byte short of whole packets", SIM_SAMPLES_FIXED, 188 * 7 - 1, 0},
      {"the shortest buffer handled", SIM_SAMPLES_FIXED, 564, 0},
      {"random sizes", SIM_SAMPLES_RANDOM, 564, 20000},
      {"above the batch", SIM_SAMPLES_FIXED, 96256 + 188 * 3 + 5, 0},
      {"random sizes above the batch", SIM_SAMPLES_RANDOM, 96257, 200000},
  };
  Ops().SetPacketCallback(&HostPacketSink);
  for (const SampleSizes& sizes : kSizes) {
    SCOPED_TRACE(sizes.what);
    sink.Reset();
    SimCard_SetSampleSizes(sizes.kind, sizes.low, sizes.high, 7);
    Open();
    EXPECT_TRUE(Eventually([] { return sink.packets >= 2000; })) << sink.packets << " packets";
    Close();
    EXPECT_EQ(sink.wrong, 0u) << "of " << sink.packets << " packets";
    EXPECT_EQ(sink.late, 0u);
    Ops().SetPacketCallback(&HostPacketSink);  // the close cleared it
  }
}

TEST_F(CaptureStreamTest, NoPacketReachesTheHostWhileAnotherThreadHoldsTheDeviceMutex) {
  Ops().SetPacketCallback(&HostPacketSink);
  SimCard_SetSampleSizes(SIM_SAMPLES_FIXED, 188 * 10 + 50, 0, 0);
  Open();
  ASSERT_TRUE(Eventually([] { return sink.packets >= 100; }));

  HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE giveBack = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "DM1105_DM1105_Mutex");
    {
      simtest::MutexHold hold(mutex);
      SetEvent(taken);
      WaitForSingleObject(giveBack, INFINITE);
    }
    CloseHandle(mutex);
  });
  WaitForSingleObject(taken, INFINITE);
  uint32_t held = sink.packets;
  // The stream runs on without pause, so within moments a sample waits in the callback and
  // holds the streaming thread there.
  Sleep(100);
  uint32_t waiting = SimCard_SamplesGrabbed();
  Sleep(100);
  EXPECT_EQ(SimCard_SamplesGrabbed(), waiting) << "the streaming thread did not wait for the mutex";
  EXPECT_EQ(sink.packets, held) << "packets reached the host while another thread held the mutex";
  SetEvent(giveBack);
  holder.join();
  EXPECT_TRUE(Eventually([&] { return sink.packets > held + 100; })) << "delivery did not resume";
  Close();
  EXPECT_EQ(sink.wrong, 0u) << "of " << sink.packets << " packets";
  CloseHandle(taken);
  CloseHandle(giveBack);
}

TEST_F(CaptureStreamTest, TheCallbackSetBeforeOpenServesOneOpenOnly) {
  Ops().SetPacketCallback(&HostPacketSink);
  SimCard_SetSampleSizes(SIM_SAMPLES_FIXED, 188 * 12, 0, 0);
  Open();
  EXPECT_TRUE(Eventually([] { return sink.packets >= 100; })) << "the callback set before the open got nothing";
  Close();
  EXPECT_EQ(sink.late, 0u);

  sink.Reset();
  Open();
  uint32_t grabbed = SimCard_SamplesGrabbed();
  EXPECT_TRUE(Eventually([&] { return SimCard_SamplesGrabbed() > grabbed + 20; }));
  EXPECT_EQ(sink.packets, 0u) << "packets reached a callback the close had cleared";
  Ops().SetPacketCallback(&HostPacketSink);
  EXPECT_TRUE(Eventually([] { return sink.packets >= 100; })) << "the callback set again got nothing";
}

TEST_F(CaptureStreamTest, NoPacketReachesTheHostOnceCloseReturnsEvenFromAGraphSlowToStop) {
  const uint32_t kFaults[] = {0, SIM_FAULT_SLOW_TO_LEAVE_RUN};
  for (uint32_t faults : kFaults) {
    SCOPED_TRACE(faults ? "slow to stop" : "prompt to stop");
    sink.Reset();
    SimCard_SetFilterFaults(faults);
    SimCard_SetSampleSizes(SIM_SAMPLES_FIXED, 188 * 8 + 3, 0, 0);
    Ops().SetPacketCallback(&HostPacketSink);
    Open(0);  // as fast as the graph takes it
    ASSERT_TRUE(Eventually([] { return sink.packets >= 500; }));
    Close();
    // A host may set its callback for the next open right away; a buffer still on its way
    // through a graph that has not stopped would reach it.
    Ops().SetPacketCallback(&HostPacketSink);
    Sleep(SIM_SLOW_CHANGE_MS + 100);
    EXPECT_EQ(sink.late, 0u) << "calls into the host after the close returned";
    EXPECT_EQ(sink.wrong, 0u);
  }
}

}  // namespace
