// What the capture filter streams: the installed byte source, and the size of each sample.
#include <windows.h>

#include <algorithm>
#include <mutex>

#include "sim_card.h"
#include "stream_source.h"

namespace sim::card {
namespace {

struct SampleSizes {
  uint32_t kind = SIM_SAMPLES_FIXED;
  uint32_t low = 18800;
  uint32_t high = 18800;
  uint32_t seed = 1;
};

// Guards both source and sizes. It stays held while a source's Read runs, so a source cannot be
// replaced in the middle of a read.
std::mutex feedLock;
std::unique_ptr<StreamSource> source;
SampleSizes sizes;

// A small generator of its own, so that a seed gives the same sizes on every run.
uint32_t NextRandom(uint32_t& state) {
  // The product wraps modulo 2^32 by design. The low eight bits are dropped because the low bits
  // of such a generator repeat after very few steps.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

}  // namespace

void SetSampleSizes(uint32_t kind, uint32_t low, uint32_t high, uint32_t seed) {
  std::lock_guard<std::mutex> hold(feedLock);
  sizes.kind = kind;
  sizes.low = std::max<uint32_t>(1, std::min<uint32_t>(low, SIM_MAX_SAMPLE_BYTES));
  // Raising high to at least low keeps the span in SimFilters_NextSampleSize at one or more, so
  // its remainder never divides by zero. With low 500 and high 200, both within the maximum, every
  // sample is 500 bytes.
  sizes.high = std::max(sizes.low, std::min<uint32_t>(high, SIM_MAX_SAMPLE_BYTES));
  sizes.seed = seed;
}

void InstallStreamSource(std::unique_ptr<StreamSource> next) {
  std::lock_guard<std::mutex> hold(feedLock);
  source = std::move(next);
}

}  // namespace sim::card

extern "C" {

void SimCard_SetStreamBytes(const uint8_t* bytes, uint32_t length, uint32_t bitsPerSecond) {
  // The vector takes its own copy, so the caller may free its bytes on return.
  std::unique_ptr<sim::card::StreamSource> looped(new sim::card::LoopedBytes(std::vector<uint8_t>(bytes, bytes + length)));
  if (bitsPerSecond == 0) {
    sim::card::InstallStreamSource(std::move(looped));
  } else {
    sim::card::InstallStreamSource(std::unique_ptr<sim::card::StreamSource>(new sim::card::PacedSource(std::move(looped), bitsPerSecond)));
  }
}

void SimCard_SetSampleSizes(uint32_t kind, uint32_t low, uint32_t high, uint32_t seed) {
  sim::card::SetSampleSizes(kind, low, high, seed);
}

uint32_t SimFilters_NextSampleSize(void) {
  std::lock_guard<std::mutex> hold(sim::card::feedLock);
  if (sim::card::sizes.kind != SIM_SAMPLES_RANDOM) return sim::card::sizes.low;
  // Both ends are included: low 100 and high 103 give a remainder modulo 4, so sizes from 100 to
  // 103. The seed advances in place under the lock.
  return sim::card::sizes.low + sim::card::NextRandom(sim::card::sizes.seed) % (sim::card::sizes.high - sim::card::sizes.low + 1);
}

uint32_t SimFilters_ReadStream(uint8_t* out, uint32_t wanted) {
  std::lock_guard<std::mutex> hold(sim::card::feedLock);
  return sim::card::source ? sim::card::source->Read(out, wanted) : 0;
}

}  // extern "C"
