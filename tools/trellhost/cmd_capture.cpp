// capture: tune, then write the packets the plug-in delivers to a .ts file.
#include <stdio.h>

#include <string>
#include <vector>

#include "commands.h"
#include "console.h"
#include "core/ts_stats.h"
#include "packet_sink.h"
#include "plugin_host.h"

namespace trellhost {
namespace {

const std::string kUsage = std::string(
    "usage: trellhost capture TUNING --out FILE.ts [--seconds S | --packets N] [--start-timeout S]\n"
    "Tunes, then writes the transport stream to FILE.ts: S seconds (default 5) from the first\n"
    "packet, or N packets. Nothing is written when the tuner does not lock (exit 1) or no\n"
    "packet comes (exit 4).\n") + kTuneOptionsHelp +
    "  --out FILE        the .ts file to write\n"
    "  --seconds S       capture time from the first packet\n"
    "  --packets N       stop after N packets\n"
    "  --start-timeout S how long to wait for the first packet (default 5)\n";

constexpr DWORD kPollMs = 100;
constexpr DWORD kProgressMs = 500;

double Seconds(int64_t ticks) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(ticks) / static_cast<double>(f.QuadPart);
}

int64_t Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

struct Limits {
  unsigned long seconds;
  unsigned long packets;
  unsigned long startTimeout;
};

bool ReadLimits(const hostcore::ParsedOptions& o, Limits* l) {
  *l = Limits{5, 0, 5};
  if (o.Has("seconds") && o.Has("packets")) {
    fprintf(stderr, "trellhost: give --seconds or --packets, not both\n");
    return false;
  }
  if ((o.Has("seconds") && !hostcore::ParseUnsigned(o.Get("seconds"), 1, 86400, &l->seconds)) ||
      (o.Has("packets") && !hostcore::ParseUnsigned(o.Get("packets"), 1, 1000000000, &l->packets)) ||
      (o.Has("start-timeout") && !hostcore::ParseUnsigned(o.Get("start-timeout"), 1, 600, &l->startTimeout))) {
    fprintf(stderr, "trellhost: --seconds, --packets and --start-timeout want a whole number, 1 or more\n");
    return false;
  }
  if (o.Has("packets")) l->seconds = 0;
  if (o.Get("out").empty()) {
    fprintf(stderr, "trellhost: missing --out FILE.ts\n");
    return false;
  }
  return true;
}

void PrintProgress(const hostcore::TsStats& stats, double elapsed) {
  const double mb = static_cast<double>(stats.bytes()) / 1e6;
  fprintf(stderr, "\r%10llu packets  %8.2f MB  %6.2f Mbit/s  %llu continuity errors ",
          static_cast<unsigned long long>(stats.packets()), mb, elapsed > 0 ? mb * 8 / elapsed : 0.0,
          static_cast<unsigned long long>(stats.continuityErrors()));
  fflush(stderr);
}

void PrintSummary(const hostcore::TsStats& stats, double startDelay, double elapsed, uint64_t wrongLengths) {
  printf("capture: %llu packets, %.2f MB in %.2f s; first packet %.0f ms after the tune began\n",
         static_cast<unsigned long long>(stats.packets()), static_cast<double>(stats.bytes()) / 1e6, elapsed,
         startDelay * 1000);
  printf("continuity errors: %llu, sync errors: %llu, calls with a length other than 188: %llu\n",
         static_cast<unsigned long long>(stats.continuityErrors()),
         static_cast<unsigned long long>(stats.syncErrors()), static_cast<unsigned long long>(wrongLengths));
  for (const auto& [pid, count] : stats.pidCounts()) {
    printf("pid 0x%04X: %llu\n", pid, static_cast<unsigned long long>(count));
  }
}

// Writes until the limit, the time or Ctrl+C; false when the file cannot be written.
bool Record(PacketSink& sink, FILE* file, const Limits& limits, int64_t firstAt, hostcore::TsStats* stats) {
  const bool progress = IsTerminal(stderr);
  std::vector<uint8_t> chunk;
  DWORD lastProgress = GetTickCount();
  for (;;) {
    const bool done = sink.full() || Interrupted() ||
                      (limits.seconds != 0 && Seconds(Now() - firstAt) >= limits.seconds);
    sink.Take(&chunk);
    for (size_t i = 0; i + 188 <= chunk.size(); i += 188) stats->Add(chunk.data() + i);
    if (!chunk.empty() && fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) return false;
    if (progress && GetTickCount() - lastProgress >= kProgressMs) {
      PrintProgress(*stats, Seconds(Now() - firstAt));
      lastProgress = GetTickCount();
    }
    if (done) break;
    Sleep(kPollMs);
  }
  if (progress) {
    PrintProgress(*stats, Seconds(Now() - firstAt));
    fprintf(stderr, "\n");
  }
  return true;
}

}  // namespace

int RunCapture(const Args& args) {
  hostcore::ParsedOptions o;
  const int early = ParseOrUsage(
      args, WithTuneOptions({{"out", true}, {"seconds", true}, {"packets", true}, {"start-timeout", true}}),
      kUsage.c_str(), &o);
  if (early >= 0) return early;
  hostcore::TuneChoice choice;
  Limits limits;
  if (!ReadTuneChoice(o, &choice) || !ReadLimits(o, &limits)) return kExitUsage;
  const std::string out = o.Get("out");
  const std::string part = out + ".part";

  // The sink outlives the card: closing the card stops the stream before the sink goes.
  PacketSink sink(limits.packets);
  PluginHost host;
  const int opened = OpenCard(host);
  if (opened != kExitOk) return opened;
  // Taken from the tune on: the plug-in holds the first packets of the new transponder back
  // until the tune returns, and hands them over at once.
  sink.MakeCurrent();
  host.ops().SetPacketCallback(&PacketSink::OnPacket);
  const int64_t tunedAt = Now();
  if (!TuneAndReport(host, choice)) {
    host.ops().SetPacketCallback(nullptr);
    fprintf(stderr, "trellhost: no lock: nothing captured, %s not written\n", out.c_str());
    return kExitNoLock;
  }
  CatchInterrupt();
  while (sink.firstPacketAt() == 0 && !Interrupted() && Seconds(Now() - tunedAt) < limits.startTimeout) {
    Sleep(10);
  }
  const int64_t firstAt = sink.firstPacketAt();
  if (firstAt == 0) {
    host.ops().SetPacketCallback(nullptr);
    fprintf(stderr, "trellhost: locked, but no packet came within %lu s: %s not written\n", limits.startTimeout,
            out.c_str());
    return kExitNoStream;
  }
  FILE* file = fopen(part.c_str(), "wb");
  if (!file) {
    host.ops().SetPacketCallback(nullptr);
    fprintf(stderr, "trellhost: cannot create %s\n", part.c_str());
    return kExitNoStream;
  }
  hostcore::TsStats stats;
  const bool written = Record(sink, file, limits, firstAt, &stats);
  host.ops().SetPacketCallback(nullptr);
  const double elapsed = Seconds(Now() - firstAt);
  if (fclose(file) != 0 || !written) {
    remove(part.c_str());
    fprintf(stderr, "trellhost: writing %s failed: nothing kept\n", out.c_str());
    return kExitNoStream;
  }
  if (!MoveFileExA(part.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    remove(part.c_str());
    fprintf(stderr, "trellhost: cannot rename %s to %s\n", part.c_str(), out.c_str());
    return kExitNoStream;
  }
  PrintSummary(stats, Seconds(firstAt - tunedAt), elapsed, sink.wrongLengths());
  printf("written: %s\n", out.c_str());
  return kExitOk;
}

}  // namespace trellhost
