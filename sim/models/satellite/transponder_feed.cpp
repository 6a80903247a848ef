#include "transponder_feed.h"

#include <algorithm>
#include <cstring>

namespace sim::satellite {

uint32_t TransponderFeed::Read(uint8_t* out, uint32_t wanted, const Transponder* locked, uint64_t lockNumber,
                               uint64_t nowUs) {
  if (!locked) {
    generator_.reset();
    return 0;
  }
  if (!generator_ || lockNumber != lockNumber_) {
    generator_ = std::make_unique<TsGenerator>(*locked, sky_);
    lockNumber_ = lockNumber;
    pacer_ = sim::pacing::Pacer(uint64_t{locked->bitRateKbps} * 1000);
    packetUsed_ = dvb::ts::kPacketSize;
  }
  const uint32_t due = pace_ == Pace::RealTime ? pacer_.Due(nowUs, wanted) : wanted;
  uint32_t done = 0;
  while (done < due) {
    if (packetUsed_ == dvb::ts::kPacketSize) {
      generator_->NextPacket(packet_);
      packetUsed_ = 0;
    }
    const uint32_t run = std::min<uint32_t>(due - done, dvb::ts::kPacketSize - packetUsed_);
    std::memcpy(out + done, packet_ + packetUsed_, run);
    packetUsed_ += run;
    done += run;
  }
  pacer_.Took(done);
  return done;
}

}  // namespace sim::satellite
