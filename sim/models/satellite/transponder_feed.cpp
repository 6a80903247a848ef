#include "transponder_feed.h"

#include <algorithm>
#include <cstring>

namespace sat {

uint32_t TransponderFeed::Read(uint8_t* out, uint32_t wanted, const Transponder* locked, uint64_t lockNumber,
                               uint64_t nowUs) {
  if (!locked) {
    generator_.reset();
    return 0;
  }
  if (!generator_ || lockNumber != lockNumber_) {
    generator_ = std::make_unique<TsGenerator>(*locked, sky_);
    lockNumber_ = lockNumber;
    startUs_ = nowUs;
    bitRate_ = uint64_t{locked->bitRateKbps} * 1000;
    delivered_ = 0;
    packetUsed_ = tsview::kPacketSize;
  }
  uint64_t due = wanted;
  if (pace_ == Pace::RealTime) {
    const uint64_t owed = (nowUs - startUs_) * bitRate_ / 8 / 1000000;
    due = owed > delivered_ ? std::min<uint64_t>(wanted, owed - delivered_) : 0;
  }
  uint32_t done = 0;
  while (done < due) {
    if (packetUsed_ == tsview::kPacketSize) {
      generator_->NextPacket(packet_);
      packetUsed_ = 0;
    }
    const uint32_t run = std::min<uint32_t>(static_cast<uint32_t>(due - done), tsview::kPacketSize - packetUsed_);
    std::memcpy(out + done, packet_ + packetUsed_, run);
    packetUsed_ += run;
    done += run;
  }
  delivered_ += done;
  return done;
}

}  // namespace sat
