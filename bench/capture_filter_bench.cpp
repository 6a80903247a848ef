// A capture's per-packet cost: the stream map reading the tables and the program filter
// choosing what to keep, against a plain copy of the same packets, in the same run. As for
// the realigner, the two are timed in alternating rounds and the fastest round of each is
// compared: the counter "ratio" is map-and-filter time / copy time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "tools/stream/pid_filter.h"
#include "tools/stream/stream_map.h"
#include "transponder_table.h"
#include "ts_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kPacket = 188;
constexpr size_t kPackets = 20000;

// A transponder of `programs` programs, as a stream of kPackets packets.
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

void MapAndFilterAgainstCopy(benchmark::State& state) {
  const std::vector<uint8_t> stream = Stream(static_cast<int>(state.range(0)));
  std::vector<uint8_t> out;
  out.reserve(stream.size() * 2);
  double fastestFilter = 1e300, fastestCopy = 1e300;
  for (auto _ : state) {
    fastestFilter = std::min(fastestFilter, RoundNanoseconds([&] {
      tools::stream::StreamMap map;
      tools::stream::PidFilter filter({}, {1});
      out.clear();
      for (size_t i = 0; i < stream.size(); i += kPacket) filter.Pass(&stream[i], map, map.Add(&stream[i]), &out);
      benchmark::DoNotOptimize(out.data());
    }));
    fastestCopy = std::min(fastestCopy, RoundNanoseconds([&] {
      out.clear();
      for (size_t i = 0; i < stream.size(); i += kPacket) out.insert(out.end(), &stream[i], &stream[i] + kPacket);
      benchmark::DoNotOptimize(out.data());
    }));
  }
  state.counters["filter_ns_per_packet"] = fastestFilter / kPackets;
  state.counters["copy_ns_per_packet"] = fastestCopy / kPackets;
  state.counters["ratio"] = fastestFilter / fastestCopy;
}

}  // namespace

BENCHMARK(MapAndFilterAgainstCopy)->Arg(2)->Arg(256);

BENCHMARK_MAIN();
