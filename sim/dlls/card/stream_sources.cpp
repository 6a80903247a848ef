#include "stream_source.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace sim {

uint32_t LoopedBytes::Read(uint8_t* out, uint32_t wanted) {
  if (bytes_.empty()) return 0;
  uint32_t done = 0;
  while (done < wanted) {
    size_t run = std::min<size_t>(wanted - done, bytes_.size() - next_);
    std::memcpy(out + done, bytes_.data() + next_, run);
    done += static_cast<uint32_t>(run);
    next_ = (next_ + run) % bytes_.size();
  }
  return done;
}

PacedSource::PacedSource(std::unique_ptr<StreamSource> inner, uint64_t bitsPerSecond)
    : inner_(std::move(inner)), bitsPerSecond_(bitsPerSecond) {}

uint32_t PacedSource::Read(uint8_t* out, uint32_t wanted) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  if (start_ == 0) start_ = now.QuadPart;
  uint64_t elapsed = static_cast<uint64_t>(now.QuadPart - start_);
  uint64_t due = elapsed * (bitsPerSecond_ / 8) / static_cast<uint64_t>(frequency.QuadPart);
  if (due <= delivered_) return 0;
  uint32_t n = inner_->Read(out, static_cast<uint32_t>(std::min<uint64_t>(wanted, due - delivered_)));
  delivered_ += n;
  return n;
}

}  // namespace sim
