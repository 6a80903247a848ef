/*
 * Supplies two byte sources: one repeats a buffer, the other passes on only as much of an inner
 * source as its pacer allows.
 */
#include "stream_source.h"

#include <algorithm>
#include <cstring>

#include "card_clock.h"

namespace sim::card {

uint32_t LoopedBytes::Read(uint8_t* out, uint32_t wanted) {
  if (bytes_.empty()) return 0;
  uint32_t done = 0;
  while (done < wanted) {
    // With 5 bytes, next_ at 3 and 7 wanted, the runs are 2 and 5.
    size_t run = std::min<size_t>(wanted - done, bytes_.size() - next_);
    std::memcpy(out + done, bytes_.data() + next_, run);
    done += static_cast<uint32_t>(run);
    next_ = (next_ + run) % bytes_.size();
  }
  return done;
}

PacedSource::PacedSource(std::unique_ptr<StreamSource> inner, uint64_t bitsPerSecond)
    : inner_(std::move(inner)), pacer_(bitsPerSecond) {}

uint32_t PacedSource::Read(uint8_t* out, uint32_t wanted) {
  const uint32_t due = pacer_.Due(NowUs(), wanted);
  if (due == 0) return 0;
  const uint32_t n = inner_->Read(out, due);
  // Counts bytes really delivered, which may be fewer than due.
  pacer_.Took(n);
  return n;
}

}  // namespace sim::card
