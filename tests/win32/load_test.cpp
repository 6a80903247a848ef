// The card streaming as fast as the graph takes it while several host threads tune, read the
// signal, send DiSEqC messages and swap the packet callback for a bounded time: no deadlock,
// and every packet that reaches the host is the source's next one.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "tests/win32/support/eventually.h"
#include "tests/win32/support/host_view.h"
#include "tests/common/numbered_stream.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/soak.h"
#include "tests/win32/support/tuner_records.h"

using host::ThePlugin;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

// A long source, so that a loss or a repeat of whole samples cannot pass for the next packet:
// packet k carries k in payload bytes 4 to 7; every seventh is a null packet.
constexpr uint32_t kSourcePackets = 8192;

constexpr teststream::Shape kShape{0x100, 9, 7};

bool IsNull(uint32_t k) { return kShape.IsNull(k); }

const std::vector<uint8_t>& Source() {
  static const std::vector<uint8_t> source = teststream::Stream(kSourcePackets, kShape);
  return source;
}

// Checks each packet the host gets against the source's next packet (null packets left out).
// Only the streaming thread calls in; the counts are read by the test thread.
struct SequenceCheck {
  std::atomic<uint32_t> packets{0};
  std::atomic<uint32_t> wrong{0};
  std::atomic<uint32_t> unsynced{0};  // blocks that are no packet: not 188 bytes from a sync byte
  std::atomic<uint32_t> bySink[2] = {{0}, {0}};
  std::atomic<bool> started{false};
  uint32_t next = 0;

  void Take(int sinkIndex, const uint8_t* packet, int32_t length) {
    if (length != 188 || packet[0] != 0x47) ++unsynced;
    const uint32_t k = teststream::PacketNumber(packet);
    if (!started) {
      // The first packet after the open is wherever the stream had got to.
      next = k;
      started = true;
    }
    while (IsNull(next)) next = (next + 1) % kSourcePackets;
    if (length != 188 || k >= kSourcePackets || memcmp(packet, &Source()[188 * next], 188) != 0) ++wrong;
    next = (k + 1) % kSourcePackets;
    ++packets;
    ++bySink[sinkIndex];
  }
};
SequenceCheck check;

int32_t __stdcall SinkA(const uint8_t* packet, int32_t length) {
  check.Take(0, packet, length);
  return 0;
}
int32_t __stdcall SinkB(const uint8_t* packet, int32_t length) {
  check.Take(1, packet, length);
  return 0;
}

// One host thread calling one operation over and over until told to stop.
struct HostThread {
  const char* what;
  std::function<bool()> call;  // false: the operation gave a wrong answer
};

TEST(Load, HostThreadsOnEveryOperationWhileTheCardStreamsAtFullSpeed) {
  simtest::SimDrivers drivers;
  SimCard_SetFilterFaults(0);
  SimCard_SetSampleSizes(SIM_SAMPLES_RANDOM, 564, 60000, 11);
  SimCard_SetStreamBytes(Source().data(), static_cast<uint32_t>(Source().size()), 0);
  SimCard_SetTunerResults(1, 70, 200);
  Ops().SetPacketCallback(&SinkA);
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  ASSERT_TRUE(simtest::Eventually([] { return check.packets > 1000; })) << "the stream does not run";

  const HostThread kThreads[] = {
      {"Tune",
       [] {
         static int round = 0;
         ++round;
         const int32_t frequencies[] = {10714000, 11778000, 12515000, 3840000};
         simtest::TuneRequest r = simtest::MakeTuneRequest(frequencies[round % 4], static_cast<uint8_t>(round % 2),
                                                           27500000, round % 4 == 3 ? 5150000 : 9750000);
         const bool locked = Ops().Tune(r.bytes, 0) == 0;
         // A host tunes now and then: the mutex is also left to the others.
         Sleep(100);
         return locked;
       }},
      {"GetSignal",
       [] {
         uint8_t report[8] = {};
         return Ops().GetSignal(report, 0) == 0 && report[4] == 78 && report[5] == 70 && report[6] == 1;
       }},
      {"SendDiseqc",
       [] {
         static uint8_t data = 0xF0;
         simtest::DiseqcMessage m = simtest::MakeDiseqc(4, 0x38, data++ | 0xF0);
         return Ops().SendDiseqc(m.bytes, 0) == 0;
       }},
      {"SetPacketCallback",
       [] {
         static bool a = false;
         a = !a;
         const bool ok = Ops().SetPacketCallback(a ? &SinkA : &SinkB) == 0;
         Sleep(1);
         return ok;
       }},
      {"GetSignal, a second thread",
       [] {
         uint8_t report[8] = {};
         return Ops().GetSignal(report, 0) == 0;
       }},
  };
  const int kThreadCount = sizeof kThreads / sizeof kThreads[0];
  const DWORD runMs = static_cast<DWORD>(simtest::SoakScaled(2000, 120000));

  std::atomic<bool> stop{false};
  std::atomic<int> finished{0};
  std::vector<std::atomic<uint32_t>> calls(kThreadCount), failures(kThreadCount);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreadCount; ++t) {
    threads.emplace_back([&, t] {
      while (!stop) {
        if (!kThreads[t].call()) ++failures[t];
        ++calls[t];
      }
      ++finished;
    });
  }
  Sleep(runMs);
  const uint32_t packetsUnderLoad = check.packets;
  stop = true;
  // Every thread ends within one tune or so; one that does not is stuck on the mutex.
  if (!simtest::Eventually([&] { return finished == kThreadCount; }, 2000)) {
    fprintf(stderr, "a host thread did not come back: deadlock\n");
    fflush(stderr);
    ExitProcess(1);
  }
  for (std::thread& t : threads) t.join();

  Ops().SetPacketCallback(&SinkA);
  const uint32_t afterLoad = check.packets;
  EXPECT_TRUE(simtest::Eventually([&] { return check.packets > afterLoad + 1000; })) << "delivery did not go on";
  ASSERT_EQ(Ops().CloseDevice(), 0);

  printf("load for %lu ms: %u packets delivered under load, %u wrong;", runMs, packetsUnderLoad,
         check.wrong.load());
  for (int t = 0; t < kThreadCount; ++t) printf(" %s %u calls;", kThreads[t].what, calls[t].load());
  printf("\n");
  EXPECT_EQ(check.wrong, 0u) << "packets lost, repeated or reordered, of " << check.packets;
  EXPECT_EQ(check.unsynced, 0u) << "blocks without their sync byte reached the host";
  EXPECT_GT(check.bySink[0], 0u);
  EXPECT_GT(check.bySink[1], 0u) << "the swapped-in callback never got a packet";
  for (int t = 0; t < kThreadCount; ++t) {
    EXPECT_GT(calls[t], 0u) << kThreads[t].what << " never returned";
    EXPECT_EQ(failures[t], 0u) << kThreads[t].what << " answered wrongly";
  }
}

}  // namespace
