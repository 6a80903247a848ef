// The realigner's cost per sample against a plain copy of the same sample, in the same run. On a shared machine the speed of the processor drifts from one
// moment to the next, so the two are timed in alternating rounds of kCalls calls each and
// the fastest round of each is compared: the counter "ratio" is realigner time / copy time.
// The sink only takes each packet's address.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "plugin/core/ts_realigner.h"
#include "misaligned_sample.h"

namespace {

using trell::kPacketSize;
using Clock = std::chrono::steady_clock;

using bench::MisalignedSample;

constexpr int kCalls = 32;

template <typename Work>
double RoundNanoseconds(Work&& work) {
  const Clock::time_point t0 = Clock::now();
  for (int k = 0; k < kCalls; ++k) {
    work();
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kCalls;
}

void RealignerAgainstMemcpy(benchmark::State& state) {
  static const std::unique_ptr<trell::TsRealigner> realigner = std::make_unique<trell::TsRealigner>();
  trell::TsRealigner& r = *realigner;
  const std::vector<uint8_t> sample = MisalignedSample(static_cast<int32_t>(state.range(0)));
  const uint8_t* const data = sample.data();
  const int32_t length = static_cast<int32_t>(sample.size());
  std::vector<uint8_t> copy(sample.size());
  auto sink = [](trell::TsPacketView packet) { benchmark::DoNotOptimize(packet.data()); };

  double fastestRealigner = 1e300, fastestCopy = 1e300;
  for (auto _ : state) {
    fastestRealigner = std::min(fastestRealigner, RoundNanoseconds([&] { trell::RealignBuffer(r, data, length, sink); }));
    fastestCopy = std::min(fastestCopy, RoundNanoseconds([&] { std::memcpy(copy.data(), data, sample.size()); }));
  }

  int32_t delivered = 0;
  trell::RealignBuffer(r, data, length, [&delivered](trell::TsPacketView) { ++delivered; });
  state.counters["packets"] = delivered;
  state.counters["realigner_ns"] = fastestRealigner;
  state.counters["memcpy_ns"] = fastestCopy;
  state.counters["ratio"] = fastestRealigner / fastestCopy;
}

}  // namespace

// 512 whole packets, and a sample four times as long.
constexpr int64_t kLargeSample = 512 * kPacketSize;  // 96256

BENCHMARK(RealignerAgainstMemcpy)
    ->Arg(4 * kLargeSample)
    ->Arg(kLargeSample)
    ->Arg(100 * kPacketSize)
    ->Arg(16 * 1024)
    ->Arg(1000);

BENCHMARK_MAIN();
