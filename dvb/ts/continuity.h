#pragma once
// The continuity counter's rule, one place for every reader of a PID: each packet with payload
// steps the counter by one; a packet may be sent twice in a row (the same counter, once), and
// the copy is to be dropped; packets without payload keep the counter; a discontinuity
// indicator lets it jump.
#include <cstdint>

#include "dvb/ts/packet.h"

namespace dvb::ts {

enum class Continuity { kFirst, kInOrder, kRepeat, kBreak };

class ContinuityTracker {
 public:
  Continuity Step(const PacketView& p) {
    const uint8_t counter = p.counter();
    if (!seen_ || p.discontinuity()) {
      seen_ = true;
      last_ = counter;
      repeated_ = false;
      return Continuity::kFirst;
    }
    if (!p.hasPayload()) {
      const bool same = counter == last_;
      last_ = counter;
      return same ? Continuity::kInOrder : Continuity::kBreak;
    }
    if (counter == last_ && !repeated_) {
      repeated_ = true;
      return Continuity::kRepeat;
    }
    const bool next = counter == ((last_ + 1) & 0x0F);
    last_ = counter;
    repeated_ = false;
    return next ? Continuity::kInOrder : Continuity::kBreak;
  }

 private:
  bool seen_ = false;
  bool repeated_ = false;
  uint8_t last_ = 0;
};

}  // namespace dvb::ts
