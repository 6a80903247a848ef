// The analyser's per-packet cost against a plain copy of the same packets, in the same run, at
// 38 Mbit/s of generated content: timed in alternating rounds, the fastest round of each
// compared. The counter "ratio" is analyse time / copy time; a live capture can run the
// analyser as long as it stays within a few copies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "dvb/analysis/analyser.h"
#include "transponder_table.h"
#include "ts_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kPacket = 188;
constexpr size_t kPackets = 20000;

std::vector<uint8_t> Stream(int programs) {
  sat::Transponder t{};
  t.frequencyMHz = 11778;
  t.symbolRateKsps = 27500;
  t.port = 1;
  t.bitRateKbps = 38000;
  for (int n = 1; n <= programs; ++n) {
    const uint16_t base = static_cast<uint16_t>(0x100 + n * 4);
    t.programs.push_back({static_cast<uint16_t>(n), base, static_cast<uint16_t>(base + 1),
                          static_cast<uint16_t>(base + 2), "Programme " + std::to_string(n), "Trell"});
  }
  sat::SatelliteTable sky;
  sky.transponders.push_back(t);
  sat::TsGenerator gen(t, sky);
  std::vector<uint8_t> stream(kPackets * kPacket);
  for (size_t i = 0; i < kPackets; ++i) gen.NextPacket(&stream[i * kPacket]);
  return stream;
}

template <typename Work>
double RoundNanoseconds(Work&& work) {
  const Clock::time_point t0 = Clock::now();
  work();
  benchmark::ClobberMemory();
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

void AnalyseAgainstCopy(benchmark::State& state) {
  const std::vector<uint8_t> stream = Stream(static_cast<int>(state.range(0)));
  std::vector<uint8_t> out;
  out.reserve(stream.size());
  double analyse = 1e300;
  double copy = 1e300;
  for (auto _ : state) {
    analyse = std::min(analyse, RoundNanoseconds([&] {
      dvb::analysis::Analyser analyser;
      for (size_t i = 0; i < stream.size(); i += kPacket) analyser.Add(&stream[i]);
      analyser.Finish();
      benchmark::DoNotOptimize(analyser.Result().packets);
    }));
    copy = std::min(copy, RoundNanoseconds([&] {
      out.clear();
      for (size_t i = 0; i < stream.size(); i += kPacket) out.insert(out.end(), &stream[i], &stream[i] + kPacket);
      benchmark::DoNotOptimize(out.data());
    }));
  }
  state.counters["analyse_ns_per_packet"] = analyse / kPackets;
  state.counters["copy_ns_per_packet"] = copy / kPackets;
  state.counters["ratio"] = analyse / copy;
}

}  // namespace

BENCHMARK(AnalyseAgainstCopy)->Arg(2)->Arg(32);

BENCHMARK_MAIN();
