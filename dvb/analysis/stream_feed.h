#pragma once
// A byte stream (a file, a pipe) cut into the analyser's 188-byte packets. A stream that slips
// out of line (a byte lost or added, a stretch of other bytes) loses sync once and finds it
// again where kSyncFoundAfter sync bytes lie a packet apart, so the packets after the slip are
// analysed as they are; a lone wrong sync byte is a packet with a wrong sync byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dvb/analysis/analyser.h"

namespace dvb::analysis {

class StreamFeed {
 public:
  explicit StreamFeed(Analyser* analyser) : analyser_(analyser) {}

  // The next bytes of the stream, of any length.
  void Add(const uint8_t* data, size_t length);
  // The stream has ended: what is held goes to the analyser, which then finishes.
  void Finish();
  // Bytes at the end of the stream in no packet: a cut last packet, or bytes out of line.
  uint64_t leftOver() const { return leftOver_; }

 private:
  bool InLineAt(size_t at) const;
  bool FindLine();
  void TakePackets(bool ended);
  void DropTaken();

  Analyser* analyser_;
  std::vector<uint8_t> held_;
  uint64_t base_ = 0;      // held_[0]'s place in the stream
  size_t at_ = 0;          // the next packet's first byte in held_
  bool searching_ = false;
  uint64_t lostAt_ = 0;    // while searching: where the line was lost, in the stream
  size_t searchFrom_ = 0;  // while searching: the first byte in held_ not yet tried
  uint64_t leftOver_ = 0;
};

}  // namespace dvb::analysis
