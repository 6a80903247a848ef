#pragma once
// Where the capture filter's transport-stream bytes come from. The test's byte patterns and
// a simulated satellite are both sources; the capture filter only ever asks for bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/models/pacing/pacer.h"

namespace sim::card {

class StreamSource {
 public:
  virtual ~StreamSource() = default;
  // Copies up to `wanted` bytes of the stream into `out` and returns how many. 0 means no
  // byte is due yet (a paced stream ahead of its time, an unlocked tuner): the capture
  // filter asks again a moment later.
  virtual uint32_t Read(uint8_t* out, uint32_t wanted) = 0;
};

// The same bytes over and over, as fast as they are asked for.
class LoopedBytes : public StreamSource {
 public:
  explicit LoopedBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint32_t Read(uint8_t* out, uint32_t wanted) override;

 private:
  std::vector<uint8_t> bytes_;
  size_t next_ = 0;
};

// Lets the bytes of another source through at a fixed bit rate, counted from the first read.
class PacedSource : public StreamSource {
 public:
  PacedSource(std::unique_ptr<StreamSource> inner, uint64_t bitsPerSecond);
  uint32_t Read(uint8_t* out, uint32_t wanted) override;

 private:
  std::unique_ptr<StreamSource> inner_;
  sim::pacing::Pacer pacer_;
};

// Replaces the source the capture filter reads from; nullptr leaves it silent.
void InstallStreamSource(std::unique_ptr<StreamSource> source);

// The size of each sample the capture filter delivers (SIM_SAMPLES_*), as SimCard_SetSampleSizes.
void SetSampleSizes(uint32_t kind, uint32_t low, uint32_t high, uint32_t seed);

}  // namespace sim::card
