// The card's transport stream from the capture filter to the host's packet callback, through
// Wine's graph and the plug-in's realignment: whole packets in order whatever the sample
// sizes, held back while another thread holds the device mutex, and none after the close.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/win32/support/eventually.h"
#include "tests/win32/support/host_view.h"
#include "tests/win32/support/host_window.h"
#include "tests/win32/support/mutex_hold.h"
#include "tests/common/numbered_stream.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/watchdog.h"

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
// the null packets left out, counts the blocks that are no packet at all (not 188 bytes from a
// sync byte), and the calls that come after the host closed the card.
struct Sink {
  std::atomic<uint32_t> packets{0};
  std::atomic<uint32_t> wrong{0};
  std::atomic<uint32_t> unsynced{0};
  std::atomic<uint32_t> late{0};
  std::atomic<bool> closed{false};
  int next = 0;  // index of the next packet expected; only the streaming thread touches it

  void Reset() {
    packets = 0;
    wrong = 0;
    unsynced = 0;
    late = 0;
    closed = false;
    next = 0;
  }
};
Sink sink;

int32_t __stdcall HostPacketSink(const uint8_t* packet, int32_t length) {
  if (sink.closed) ++sink.late;
  if (length != 188 || packet[0] != 0x47) ++sink.unsynced;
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
    EXPECT_EQ(sink.unsynced, 0u) << "blocks without their sync byte reached the host";
    EXPECT_EQ(sink.late, 0u);
    Ops().SetPacketCallback(&HostPacketSink);  // the close cleared it
  }
}

TEST_F(CaptureStreamTest, NoPacketReachesTheHostWhileAnotherThreadHoldsTheDeviceMutex) {
  Ops().SetPacketCallback(&HostPacketSink);
  SimCard_SetSampleSizes(SIM_SAMPLES_FIXED, 188 * 10 + 50, 0, 0);
  Open();
  ASSERT_TRUE(Eventually([] { return sink.packets >= 100; }));

  simtest::HeldElsewhere other("DM1105_DM1105_Mutex");
  uint32_t held = sink.packets;
  // The stream runs on without pause: the first sample grabbed from now on waits in the
  // callback and holds the streaming thread there (one grabbed just before may already wait).
  const uint32_t grabbedAtHold = SimCard_SamplesGrabbed();
  Eventually([&] { return SimCard_SamplesGrabbed() > grabbedAtHold; }, 400);
  uint32_t waiting = SimCard_SamplesGrabbed();
  // A streaming thread that does not wait would grab the next sample within this time.
  Sleep(100);
  EXPECT_EQ(SimCard_SamplesGrabbed(), waiting) << "the streaming thread did not wait for the mutex";
  EXPECT_EQ(sink.packets, held) << "packets reached the host while another thread held the mutex";
  other.LetGo();
  EXPECT_TRUE(Eventually([&] { return sink.packets > held + 100; })) << "delivery did not resume";
  Close();
  EXPECT_EQ(sink.wrong, 0u) << "of " << sink.packets << " packets";
  EXPECT_EQ(sink.unsynced, 0u) << "blocks without their sync byte reached the host";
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

// ---- A host that hands its packets to its window thread, which closes the card ----

constexpr UINT kPacketMessage = WM_USER + 1;

struct WindowFeed {
  HWND window = nullptr;
  std::atomic<uint32_t> sent{0};
  std::atomic<uint32_t> late{0};
  std::atomic<bool> closed{false};
};
WindowFeed feed;

// Each packet goes to the host's window thread before the callback returns.
int32_t __stdcall SendToWindow(const uint8_t*, int32_t) {
  if (feed.closed) ++feed.late;
  SendMessageA(feed.window, kPacketMessage, 0, 0);
  ++feed.sent;
  return 0;
}

// Handles what other threads send to this thread's windows until `done`, for at most about
// `rounds` times 5 ms.
template <typename Done>
bool PumpUntil(Done done, int rounds = 1000) {
  for (int i = 0; i < rounds && !done(); ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_SENDMESSAGE);
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  return done();
}

TEST_F(CaptureStreamTest, TheWindowThreadThatPacketsAreSentToClosesTheCard) {
  simtest::HostWindow window;
  feed.window = window.handle();
  feed.sent = 0;
  feed.late = 0;
  feed.closed = false;
  SimCard_SetSampleSizes(SIM_SAMPLES_FIXED, 188 * 8, 0, 0);
  Ops().SetPacketCallback(&SendToWindow);
  Open(0);
  ASSERT_TRUE(PumpUntil([&] { return window.received().size() >= 200; })) << window.received().size();
  {
    // The streaming thread is all but always inside SendMessageA to this thread now.
    simtest::Watchdog dog("a close from the thread the packets are sent to", 20000);
    EXPECT_EQ(Ops().CloseDevice(), 0);
  }
  feed.closed = true;
  const size_t atClose = window.received().size();
  PumpUntil([] { return false; }, 60);
  EXPECT_EQ(window.received().size(), atClose) << "packets were sent to the window after the close";
  EXPECT_EQ(feed.late, 0u);
}

// ---- A graph still stopping after its close, and the card opened again ----

// A second stream, told apart from the first by its PID: packet k carries k in bytes 4 to 7.
// Long enough that neither graph laps half of it while the other waits for the processor, which
// would read as a step backwards.
constexpr uint32_t kSecondStreamPackets = 60000;

std::vector<uint8_t> MakeSecondStream() {
  std::vector<uint8_t> bytes(188 * kSecondStreamPackets);
  for (uint32_t k = 0; k < kSecondStreamPackets; ++k) {
    uint8_t* p = &bytes[188 * k];
    p[0] = 0x47;
    p[1] = 0x02;
    p[2] = 0x00;
    p[3] = static_cast<uint8_t>(0x10 | (k & 0x0F));
    memcpy(p + 4, &k, 4);
    for (int j = 8; j < 188; ++j) p[j] = static_cast<uint8_t>(k * 13 + j);
  }
  return bytes;
}

const std::vector<uint8_t>& SecondStream() {
  static const std::vector<uint8_t> stream = MakeSecondStream();
  return stream;
}

// The host's sink across the two opens: remembers the threads that delivered the first
// graph's packets, then checks every packet of the second open.
struct ReopenSink {
  std::mutex lock;
  std::set<DWORD> firstGraphThreads;
  std::atomic<bool> reopened{false};
  std::atomic<uint32_t> packets{0}, fromFirstGraph{0}, wrong{0}, backwards{0}, unsynced{0};
  int64_t last = -1;  // index of the second stream's packet seen last; under lock
};
ReopenSink reopen;

int32_t __stdcall ReopenHostSink(const uint8_t* packet, int32_t length) {
  std::lock_guard<std::mutex> hold(reopen.lock);
  if (length != 188 || packet[0] != 0x47) ++reopen.unsynced;
  const DWORD thread = GetCurrentThreadId();
  if (!reopen.reopened) {
    reopen.firstGraphThreads.insert(thread);
    return 0;
  }
  if (reopen.firstGraphThreads.count(thread)) ++reopen.fromFirstGraph;
  uint32_t k;
  memcpy(&k, packet + 4, 4);
  if (length != 188 || k >= kSecondStreamPackets || memcmp(packet, &SecondStream()[188 * k], 188) != 0) {
    ++reopen.wrong;
    return 0;
  }
  if (reopen.last >= 0) {
    // Forward by less than half the loop, or else out of order.
    const uint32_t step = (k + kSecondStreamPackets - static_cast<uint32_t>(reopen.last)) % kSecondStreamPackets;
    if (step == 0 || step > kSecondStreamPackets / 2) ++reopen.backwards;
  }
  reopen.last = k;
  ++reopen.packets;
  return 0;
}

// A graph the close could not stop streams on, closed to the host: the card opens again only
// once that graph has stopped, and then the host sees the new graph's packets alone, in order.
TEST_F(CaptureStreamTest, AGraphStillStoppingSendsNothingAndTheNextOpenWaitsForItsStop) {
  SimCard_SetFilterFaults(SIM_FAULT_HELD_IN_RUN);
  // Whole packets per sample, so that each sample is one run of either stream.
  SimCard_SetSampleSizes(SIM_SAMPLES_FIXED, 188 * 10, 0, 0);
  Ops().SetPacketCallback(&ReopenHostSink);
  Open(0);
  ASSERT_TRUE(Eventually([] {
    std::lock_guard<std::mutex> hold(reopen.lock);
    return !reopen.firstGraphThreads.empty();
  }));
  Ops().CloseDevice();  // stops waiting for the graph, still running

  reopen.reopened = true;
  SimCard_SetStreamBytes(SecondStream().data(), static_cast<uint32_t>(SecondStream().size()), 0);
  Ops().SetPacketCallback(&ReopenHostSink);
  const uint32_t grabbed = SimCard_SamplesGrabbed();
  EXPECT_EQ(Ops().OpenDevice(0, nullptr), 1) << "opened beside a graph still streaming";
  EXPECT_TRUE(Eventually([&] { return SimCard_SamplesGrabbed() > grabbed + 200; }))
      << "the graph still stopping did not stream on";
  EXPECT_EQ(reopen.packets + reopen.wrong, 0u) << "packets of the graph still stopping reached the host";

  SimCard_SetFilterFaults(0);  // the graph stops
  ASSERT_TRUE(Eventually([] { return Ops().OpenDevice(0, nullptr) == 0; }));
  EXPECT_TRUE(Eventually([] { return reopen.packets >= 5000; })) << reopen.packets;
  Close();

  EXPECT_EQ(reopen.fromFirstGraph, 0u) << "packets of the first graph reached the host";
  EXPECT_EQ(reopen.wrong, 0u);
  EXPECT_EQ(reopen.backwards, 0u);
  EXPECT_EQ(reopen.unsynced, 0u) << "blocks without their sync byte reached the host";
}

}  // namespace
