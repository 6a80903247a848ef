// A capture's per-packet cost: the stream map reading the tables and the program filter
// choosing what to keep, against a plain copy of the same packets, in the same run, and against
// the least a filter can do: a look-up of each packet's PID in a table of the PIDs to keep, made
// beforehand, and a copy of those kept. As for the realigner, they are timed in alternating
// rounds and the fastest round of each is compared: the counter "ratio" is map-and-filter time /
// copy time, "limit_ratio" the look-up's time / copy time. MapAndFilterAgainstCopy times a
// capture's start, where the map and filter are made and every table is read for the first
// time; letting them go, which a capture does once at its end, is timed apart in the same
// rounds ("teardown_ratio": its time / copy time). MapAndFilterPastTheStart times the packets
// that follow the start, the tables known and repeating.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "dvb/psi/ids.h"
#include "dvb/ts/packet.h"
#include "generated_stream.h"
#include "tools/stream/pid_filter.h"
#include "tools/stream/stream_map.h"

namespace {

using bench::kPacket;
using bench::RoundNanoseconds;
constexpr size_t kPackets = 20000;

std::vector<uint8_t> Stream(int programs, size_t packets) { return bench::GeneratedStream(programs, packets); }

// By PID, what a capture of `program` keeps: its PIDs as the stream's tables name them, and the
// PAT and SDT rebuilt for it.
std::vector<bool> KeptPids(const std::vector<uint8_t>& stream, uint16_t program) {
  tools::stream::StreamMap map;
  for (size_t i = 0; i < stream.size(); i += kPacket) map.Add(&stream[i]);
  std::vector<bool> kept(0x2000, false);
  kept[dvb::psi::kPatPid] = true;
  kept[dvb::psi::kSdtPid] = true;
  for (uint16_t pid : map.PidsOf(program)) kept[pid] = true;
  return kept;
}

// The fastest rounds of each, over the packets from `from` on.
struct Fastest {
  double filter = 1e300, copy = 1e300, limit = 1e300;
  std::optional<double> teardown;

  void Copy(const std::vector<uint8_t>& stream, size_t from, std::vector<uint8_t>* out) {
    copy = std::min(copy, RoundNanoseconds([&] {
      out->clear();
      for (size_t i = from; i < stream.size(); i += kPacket) out->insert(out->end(), &stream[i], &stream[i] + kPacket);
      benchmark::DoNotOptimize(out->data());
    }));
  }
  void Limit(const std::vector<uint8_t>& stream, size_t from, const std::vector<bool>& kept, std::vector<uint8_t>* out) {
    limit = std::min(limit, RoundNanoseconds([&] {
      out->clear();
      for (size_t i = from; i < stream.size(); i += kPacket) {
        if (kept[dvb::ts::Pid(&stream[i])]) out->insert(out->end(), &stream[i], &stream[i] + kPacket);
      }
      benchmark::DoNotOptimize(out->data());
    }));
  }
  void Report(benchmark::State& state) const {
    state.counters["filter_ns_per_packet"] = filter / kPackets;
    state.counters["copy_ns_per_packet"] = copy / kPackets;
    state.counters["limit_ns_per_packet"] = limit / kPackets;
    state.counters["ratio"] = filter / copy;
    state.counters["limit_ratio"] = limit / copy;
    if (teardown) state.counters["teardown_ratio"] = *teardown / copy;
  }
};

constexpr uint16_t kProgram = 1;

void MapAndFilterAgainstCopy(benchmark::State& state) {
  const std::vector<uint8_t> stream = Stream(static_cast<int>(state.range(0)), kPackets);
  const std::vector<bool> kept = KeptPids(stream, kProgram);
  std::vector<uint8_t> out;
  out.reserve(stream.size() * 2);
  Fastest fastest;
  std::optional<tools::stream::StreamMap> map;
  std::optional<tools::stream::PidFilter> filter;
  for (auto _ : state) {
    fastest.filter = std::min(fastest.filter, RoundNanoseconds([&] {
      map.emplace();
      filter.emplace(std::set<uint16_t>{}, std::set<uint16_t>{kProgram});
      out.clear();
      for (size_t i = 0; i < stream.size(); i += kPacket) filter->Pass(&stream[i], *map, map->Add(&stream[i]), &out);
      benchmark::DoNotOptimize(out.data());
    }));
    const double teardown = RoundNanoseconds([&] {
      filter.reset();
      map.reset();
    });
    fastest.teardown = std::min(fastest.teardown.value_or(teardown), teardown);
    fastest.Copy(stream, 0, &out);
    fastest.Limit(stream, 0, kept, &out);
  }
  fastest.Report(state);
}

// The map and filter are made and passed the first kPackets untimed; the next kPackets are timed.
void MapAndFilterPastTheStart(benchmark::State& state) {
  const std::vector<uint8_t> stream = Stream(static_cast<int>(state.range(0)), 2 * kPackets);
  const size_t start = kPackets * kPacket;
  const std::vector<bool> kept = KeptPids(stream, kProgram);
  std::vector<uint8_t> out;
  out.reserve(stream.size());
  Fastest fastest;
  for (auto _ : state) {
    tools::stream::StreamMap map;
    tools::stream::PidFilter filter({}, {kProgram});
    for (size_t i = 0; i < start; i += kPacket) filter.Pass(&stream[i], map, map.Add(&stream[i]), &out);
    fastest.filter = std::min(fastest.filter, RoundNanoseconds([&] {
      out.clear();
      for (size_t i = start; i < stream.size(); i += kPacket) filter.Pass(&stream[i], map, map.Add(&stream[i]), &out);
      benchmark::DoNotOptimize(out.data());
    }));
    fastest.Copy(stream, start, &out);
    fastest.Limit(stream, start, kept, &out);
  }
  fastest.Report(state);
}

}  // namespace

BENCHMARK(MapAndFilterAgainstCopy)->Arg(2)->Arg(256);
BENCHMARK(MapAndFilterPastTheStart)->Arg(2)->Arg(256);

BENCHMARK_MAIN();
