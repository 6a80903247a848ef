// A retune while the card streams in real time. The tune lets the tuner go while the capture
// filter is filling a sample, so that sample holds the old transponder's last bytes, a packet
// of it cut anywhere, and the new transponder's stream from its first packet. The host gets
// the new stream from its start, its first tables among it, and never a block without its
// sync byte. Its own main: the sky is chosen before the card starts.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "dvb/ts/packet.h"
#include "tests/win32/support/eventually.h"
#include "tests/win32/support/host_view.h"
#include "tests/win32/support/scratch_dir.h"
#include "tests/win32/support/sim_drivers.h"
#include "sim/models/satellite/transponder_table.h"
#include "sim/models/satellite/ts_generator.h"
#include "tests/win32/support/tuner_records.h"

namespace {

using Packet = std::array<uint8_t, dvb::ts::kPacketSize>;

const host::Operations& Ops() { return host::ThePlugin().ops; }

// Two transponders on port 1 at 20 Mbit/s: a sample of the card's 16384 bytes takes some 6 ms
// to fill, against the fraction of a millisecond its delivery takes, so a tune of a card
// whose stream has caught up nearly always lands in the middle of one.
const char kSky[] =
    "lnb 1 universal\n"
    "tp 11778 V 27500 1 200 180 20000 101:0x100:0x101:0x102\n"
    "tp 12188 H 27500 1 190 170 20000 301:0x300:0x301:0x302\n";

// The host's polarity 1 is vertical, 0 horizontal; the universal LNB's low oscillator.
simtest::TuneRequest RequestFor(const sim::satellite::Transponder& t) {
  return simtest::MakeTuneRequest(static_cast<int32_t>(t.frequencyMHz * 1000),
                                  t.polarization == sim::satellite::Polarization::Vertical ? 1 : 0,
                                  static_cast<int32_t>(t.symbolRateKsps * 1000), 9750000);
}

// The first packets of a transponder's stream that the host receives: its own, null packets
// left out. The simulated card makes the same bytes from every lock on.
std::vector<Packet> FirstPackets(const sim::satellite::SatelliteTable& sky, const sim::satellite::Transponder& t, size_t count) {
  sim::satellite::TsGenerator generator(t, sky);
  std::vector<Packet> packets;
  while (packets.size() < count) {
    Packet p;
    generator.NextPacket(p.data());
    if (dvb::ts::Pid(p.data()) != dvb::ts::kNullPid) packets.push_back(p);
  }
  return packets;
}

// What reaches the host while a tune is looked at; every block is checked for its sync byte.
struct Recording {
  std::mutex lock;
  std::vector<Packet> packets;  // under lock
  std::atomic<uint32_t> unsynced{0};
  std::atomic<uint32_t> count{0};
};
Recording recording;

int32_t __stdcall RecordPacket(const uint8_t* packet, int32_t length) {
  if (length != dvb::ts::kPacketSize || packet[0] != dvb::ts::kSyncByte) {
    ++recording.unsynced;
    return 0;
  }
  std::lock_guard<std::mutex> hold(recording.lock);
  Packet p;
  memcpy(p.data(), packet, p.size());
  recording.packets.push_back(p);
  recording.count = static_cast<uint32_t>(recording.packets.size());
  return 0;
}

// Where `first` begins in what was recorded, with the packets after it in order; -1 when the
// recording does not hold the whole run.
int FindRun(const std::vector<Packet>& recorded, const std::vector<Packet>& first, size_t from) {
  for (size_t i = 0; i + (first.size() - from) <= recorded.size(); ++i) {
    if (recorded[i] != first[from]) continue;
    for (size_t k = from; k < first.size(); ++k)
      if (recorded[i + k - from] != first[k]) return -1;
    return static_cast<int>(i);
  }
  return -1;
}

TEST(RetuneStream, TheNewTransponderArrivesFromItsFirstPacketAfterASampleStraddlingTheTune) {
  const sim::satellite::ParseResult parsed = sim::satellite::ParseSatelliteTable(kSky);
  ASSERT_FALSE(parsed.fault) << parsed.fault->text;
  const sim::satellite::SatelliteTable& sky = parsed.table;
  constexpr size_t kLooked = 200;
  // The stream is paced from the lock on, and its first 300 ms (the tune's settling pause)
  // wait for the delivery the tune held back, then come in a rush: 6000 packets, 450 ms of
  // stream, see it caught up, the capture filter waiting for each sample's bytes again.
  constexpr uint32_t kCaughtUp = 6000;
  const std::vector<Packet> firsts[2] = {FirstPackets(sky, sky.transponders[0], kLooked),
                                         FirstPackets(sky, sky.transponders[1], kLooked)};

  simtest::SimDrivers drivers;
  Ops().SetPacketCallback(&RecordPacket);
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  for (int round = 0; round < 6; ++round) {
    const int to = (round + 1) % 2;  // the first round tunes the second transponder
    SCOPED_TRACE("tune " + std::to_string(round) + " to transponder " + std::to_string(to + 1));
    {
      std::lock_guard<std::mutex> hold(recording.lock);
      recording.packets.clear();
      recording.packets.reserve(kCaughtUp + 1000);
      recording.count = 0;
    }
    simtest::TuneRequest request = RequestFor(sky.transponders[static_cast<size_t>(to)]);
    ASSERT_EQ(Ops().Tune(request.bytes, 0), 0) << "not locked";
    ASSERT_TRUE(simtest::Eventually([] { return recording.count >= kCaughtUp; })) << recording.count;
    std::lock_guard<std::mutex> hold(recording.lock);
    // The very first tune starts from an unlocked card; nearly every later one straddles. Its
    // first packet may be missed only when the tune fell among a sample's last bytes and one
    // of the old stream's bytes there looked like a sync byte.
    const bool fromFirst = FindRun(recording.packets, firsts[to], 0) >= 0;
    EXPECT_TRUE(fromFirst || FindRun(recording.packets, firsts[to], 1) >= 0)
        << "the new transponder's first packets did not arrive, in order";
  }
  Ops().CloseDevice();
  EXPECT_EQ(recording.unsynced, 0u) << "blocks without their sync byte reached the host";
}

}  // namespace

int main(int argc, char** argv) {
  simtest::ScratchDir dir("retune");
  FILE* sky = fopen((dir.path() + "\\sky.txt").c_str(), "w");
  if (!sky) return 1;
  fputs(kSky, sky);
  fclose(sky);
  SetEnvironmentVariableA("TRELL_SIM_SATELLITE", (dir.path() + "\\sky.txt").c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
