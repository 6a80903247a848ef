#include "loop_stitch.h"

#include "dvb/ts/packet.h"
#include "stream_rate.h"

namespace sim::recording {

void LoopStitch::StartPass() {
  ++pass_;
  clockBreakPending_ = pcrPid_.has_value();
}

void LoopStitch::Rewrite(uint8_t* packet) {
  const dvb::ts::PacketView view(packet);
  const uint16_t pid = view.pid();
  if (pid == dvb::ts::kNullPid) return;
  PidCounter& c = pids_[pid];
  if (c.pass != pass_) {
    // The PID's first packet in this pass: it goes on from where the last pass left it, one
    // on with a payload, the same without.
    const uint8_t wanted = view.hasPayload() ? static_cast<uint8_t>(c.last + 1) : c.last;
    c.shift = c.seen ? static_cast<uint8_t>((wanted - view.counter()) & 0x0F) : 0;
    c.pass = pass_;
  }
  const uint8_t counter = static_cast<uint8_t>((view.counter() + c.shift) & 0x0F);
  dvb::ts::PutCounter(packet, counter);
  c.last = counter;
  c.seen = true;
  if (clockBreakPending_ && pid == *pcrPid_ && dvb::ts::HasPcr(packet)) {
    packet[5] |= 0x80;  // discontinuity indicator
    clockBreakPending_ = false;
  }
}

}  // namespace sim::recording
