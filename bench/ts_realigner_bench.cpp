// The realigner's cost per sample against a plain copy of the same sample into the same
// batch, both measured in this run; printed at the end as realigner time / copy time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ts_realigner.h"

namespace {

using trell::kPacketSize;

// A sample that starts one byte into the stream: its last byte before the first sync byte
// ends the packet carried from the previous sample. One packet in ten is a null packet.
std::vector<uint8_t> MisalignedSample(int32_t length) {
  std::vector<uint8_t> s(static_cast<std::size_t>(length), 0x5A);
  for (int32_t p = 1, k = 0; p < length; p += kPacketSize, ++k) {
    s[p] = trell::kSyncByte;
    if (p + 2 < length) {
      const trell::PID pid = k % 10 == 9 ? trell::kNullPid : static_cast<trell::PID>(0x100 + k % 8);
      s[p + 1] = static_cast<uint8_t>(pid >> 8);
      s[p + 2] = static_cast<uint8_t>(pid);
    }
  }
  return s;
}

std::unique_ptr<trell::TsRealigner> realigner = std::make_unique<trell::TsRealigner>();

void Realigner(benchmark::State& state) {
  const std::vector<uint8_t> sample = MisalignedSample(static_cast<int32_t>(state.range(0)));
  const int32_t length = static_cast<int32_t>(sample.size());
  int64_t delivered = 0;
  auto sink = [&delivered](trell::TsPacketView) { ++delivered; };
  for (auto _ : state) {
    trell::RealignBuffer(*realigner, sample.data(), length, sink);
    benchmark::DoNotOptimize(delivered);
    benchmark::ClobberMemory();
  }
  state.counters["packets"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(state.iterations() * length);
}

void Memcpy(benchmark::State& state) {
  const std::vector<uint8_t> sample = MisalignedSample(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    std::memcpy(realigner->batch, sample.data(), sample.size());
    benchmark::DoNotOptimize(realigner->batch);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sample.size()));
}

constexpr int64_t kLengths[] = {trell::kBatchBytes, 100 * kPacketSize, 1000};

// Prints the usual table, then one ratio per sample length.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (int64_t length : kLengths) {
      const std::string suffix = "/" + std::to_string(length);
      const auto realign = times_.find("Realigner" + suffix);
      const auto copy = times_.find("Memcpy" + suffix);
      if (realign == times_.end() || copy == times_.end()) continue;
      std::printf("ratio realigner/memcpy at %6lld bytes: %.2f\n", static_cast<long long>(length),
                  realign->second / copy->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(Realigner)->Arg(kLengths[0])->Arg(kLengths[1])->Arg(kLengths[2]);
BENCHMARK(Memcpy)->Arg(kLengths[0])->Arg(kLengths[1])->Arg(kLengths[2]);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
