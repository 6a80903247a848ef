// The analyser's per-packet cost against a plain copy of the same packets, in the same run, at
// 38 Mbit/s of generated content: timed in alternating rounds, the fastest round of each
// compared. The counter "ratio" is analyse time / copy time; a live capture can run the
// analyser as long as it stays within a few copies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "dvb/analysis/analyser.h"
#include "generated_stream.h"

namespace {

using bench::kPacket;
using bench::RoundNanoseconds;
constexpr size_t kPackets = 20000;

std::vector<uint8_t> Stream(int programs) { return bench::GeneratedStream(programs, kPackets); }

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
