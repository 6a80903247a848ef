#pragma once
// The sections of one PID put together from its packets, as a demultiplexer's section filter
// does: a section may start anywhere after the pointer field, span many packets and be
// followed by another or by stuffing; a repeated packet is dropped, a lost one breaks the
// section it was part of, and a section whose CRC fails is not handed on. A section that is
// byte for byte one this PID carried before, CRC and all, is not checked again: tables repeat
// every few hundred milliseconds and rarely change.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dvb/ts/continuity.h"

namespace dvb::psi {

// Whole sections in their assembler's buffers, valid until it takes its next packet.
struct SectionRange {
  using Iterator = std::vector<std::vector<uint8_t>>::const_iterator;
  Iterator first;
  Iterator last;
  Iterator begin() const { return first; }
  Iterator end() const { return last; }
  size_t size() const { return static_cast<size_t>(last - first); }
};

class SectionAssembler {
 public:
  // One 188-byte packet of this assembler's PID; the whole sections it completed.
  SectionRange Add(const uint8_t* packet);
  // Sections put together whole whose CRC failed, since the first packet.
  size_t crcFailures() const { return crcFailures_; }
  // Sections the start of the next cut short, since the first packet: read to their announced
  // length, as a decoder that trusts it does, they fail their CRC.
  size_t cutShort() const { return cutShort_; }

 private:
  void Feed(const uint8_t* data, size_t length);
  void Complete();
  bool Known(const std::vector<uint8_t>& section) const;
  void Remember(const std::vector<uint8_t>& section);

  ts::ContinuityTracker continuity_;
  std::vector<uint8_t> pending_;
  bool inSection_ = false;
  // The buffers of the sections the packet completed: kept, with their room, from packet to packet.
  std::vector<std::vector<uint8_t>> done_;
  size_t doneCount_ = 0;
  // Sections that passed their CRC, the latest of each table id, extension and section number.
  std::vector<std::vector<uint8_t>> known_;
  size_t nextReplaced_ = 0;
  size_t crcFailures_ = 0;
  size_t cutShort_ = 0;
};

}  // namespace dvb::psi
