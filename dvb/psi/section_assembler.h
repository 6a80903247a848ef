#pragma once
// The sections of one PID put together from its packets, as a demultiplexer's section filter
// does: a section may start anywhere after the pointer field, span many packets and be
// followed by another or by stuffing; a repeated packet is dropped, a lost one breaks the
// section it was part of, and a section whose CRC fails is not handed on.
#include <cstdint>
#include <vector>

#include "dvb/ts/continuity.h"

namespace dvb::psi {

class SectionAssembler {
 public:
  // One 188-byte packet of this assembler's PID; returns the whole sections it completed.
  std::vector<std::vector<uint8_t>> Add(const uint8_t* packet);

 private:
  void Feed(const uint8_t* data, size_t length, std::vector<std::vector<uint8_t>>* done);

  ts::ContinuityTracker continuity_;
  std::vector<uint8_t> pending_;
  bool inSection_ = false;
};

}  // namespace dvb::psi
