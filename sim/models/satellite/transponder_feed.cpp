/*
 * Hands out a transponder's packets as a plain byte stream, in pieces of whatever size the caller
 * asks for. Read notices a new lock, has Start choose a recording or a generator, then copies from
 * packet_, which NextPacket refills. What is left of a packet stays there for the next Read.
 */
#include "transponder_feed.h"

#include <algorithm>
#include <cstring>

namespace sim::satellite {

void TransponderFeed::Start(const Transponder& locked) {
  // Both sources are dropped first, because NextPacket prefers player_ whenever it is set.
  generator_.reset();
  player_.reset();
  if (locked.recording) {
    player_ = std::make_unique<recording::RecordingPlayer>(locked.recording->file, locked.recording->layout);
    pacer_ = sim::pacing::Pacer(locked.recording->bitsPerSecond);
  } else {
    generator_ = std::make_unique<TsGenerator>(locked, sky_);
    pacer_ = sim::pacing::Pacer(uint64_t{locked.bitRateKbps} * 1000);
  }
  started_ = true;
  // Marks packet_ as used up, so the first Read fetches a fresh packet.
  packetUsed_ = dvb::ts::kPacketSize;
}

bool TransponderFeed::NextPacket() {
  if (player_) return player_->NextPacket(packet_);
  generator_->NextPacket(packet_);
  return true;
}

uint32_t TransponderFeed::Read(uint8_t* out, uint32_t wanted, const Transponder* locked, uint64_t lockNumber,
                               uint64_t nowUs) {
  if (!locked) {
    started_ = false;
    return 0;
  }
  if (!started_ || lockNumber != lockNumber_) {
    Start(*locked);
    lockNumber_ = lockNumber;
  }
  const uint32_t due = pace_ == Pace::RealTime ? pacer_.Due(nowUs, wanted) : wanted;
  uint32_t done = 0;
  while (done < due) {
    if (packetUsed_ == dvb::ts::kPacketSize) {
      // A recording that can no longer be read ends the stream, as an uplink gone quiet.
      if (!NextPacket()) break;
      packetUsed_ = 0;
    }
    const uint32_t run = std::min<uint32_t>(due - done, dvb::ts::kPacketSize - packetUsed_);
    std::memcpy(out + done, packet_ + packetUsed_, run);
    packetUsed_ += run;
    done += run;
  }
  // The pacer is told what was delivered, which is less than was due when a recording stops.
  pacer_.Took(done);
  return done;
}

}  // namespace sim::satellite
