#pragma once
// The benchmarks' transport stream: one transponder of the simulated satellite at 38 Mbit/s with
// `programs` programs, and the timing of one round of work, so that every line compares the
// same content and the same clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/models/satellite/transponder_table.h"
#include "sim/models/satellite/ts_generator.h"

namespace bench {

constexpr size_t kPacket = 188;

inline std::vector<uint8_t> GeneratedStream(int programs, size_t packets) {
  sim::satellite::Transponder t{};
  t.frequencyMHz = 11778;
  t.symbolRateKsps = 27500;
  t.port = 1;
  t.bitRateKbps = 38000;
  for (int n = 1; n <= programs; ++n) {
    const uint16_t base = static_cast<uint16_t>(0x100 + n * 4);
    t.programs.push_back({static_cast<uint16_t>(n), base, static_cast<uint16_t>(base + 1),
                          static_cast<uint16_t>(base + 2), "Programme " + std::to_string(n), "Trell"});
  }
  sim::satellite::SatelliteTable sky;
  sky.transponders.push_back(t);
  sim::satellite::TsGenerator gen(t, sky);
  std::vector<uint8_t> stream(packets * kPacket);
  for (size_t i = 0; i < packets; ++i) gen.NextPacket(&stream[i * kPacket]);
  return stream;
}

template <typename Work>
double RoundNanoseconds(Work&& work) {
  const std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  work();
  benchmark::ClobberMemory();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace bench
