#pragma once
// The bytes the card's capture hardware receives from the tuner: nothing while unlocked, and
// from each lock on the locked transponder's stream from its first packet, at its bit rate
// (or as fast as it is asked for): generated programs, or the recording a tp-file line names,
// looped. Time is passed in, in microseconds of a steady clock.
#include <cstdint>
#include <memory>

#include "sim/models/pacing/pacer.h"
#include "sim/models/recording/recording_player.h"
#include "transponder_table.h"
#include "ts_generator.h"

namespace sim::satellite {

enum class Pace : uint8_t { RealTime, Fast };

class TransponderFeed {
 public:
  // sky: the table the locked transponders belong to; it outlives the feed.
  TransponderFeed(const SatelliteTable& sky, Pace pace) : sky_(sky), pace_(pace) {}

  // locked: the transponder locked now, or null; lockNumber tells one lock from the next.
  // Copies up to `wanted` bytes into out and returns how many: 0 when none is due.
  uint32_t Read(uint8_t* out, uint32_t wanted, const Transponder* locked, uint64_t lockNumber, uint64_t nowUs);

 private:
  const SatelliteTable& sky_;
  Pace pace_;
  // Opens the locked transponder's stream afresh: its generator or its recording.
  void Start(const Transponder& locked);
  bool NextPacket();

  std::unique_ptr<TsGenerator> generator_;
  std::unique_ptr<recording::RecordingPlayer> player_;
  uint64_t lockNumber_ = 0;
  sim::pacing::Pacer pacer_;  // from the lock on
  bool started_ = false;
  uint8_t packet_[dvb::ts::kPacketSize] = {};
  uint32_t packetUsed_ = dvb::ts::kPacketSize;  // bytes of packet_ already handed out
};

}  // namespace sim::satellite
