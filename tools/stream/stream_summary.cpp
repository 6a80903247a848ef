#include "tools/stream/stream_summary.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "dvb/ts/packet.h"

namespace tools::stream {
namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// A PID's rate over the capture, to the 0.1 kbit/s shown. One packet, or a capture shorter than
// the 10 ms its length is told in, has no rate: the figure would be only when it stopped.
constexpr double kShortestRatedSeconds = 0.01;
bool HasRate(uint64_t packets, double seconds) { return packets >= 2 && seconds >= kShortestRatedSeconds; }
double Kbps(uint64_t packets, double seconds) {
  return std::round(static_cast<double>(packets) * dvb::ts::kPacketSize * 8 / seconds / 100) / 10;
}
nlohmann::json KbpsJson(uint64_t packets, double seconds) {
  return HasRate(packets, seconds) ? nlohmann::json(Kbps(packets, seconds)) : nlohmann::json(nullptr);
}
std::string KbpsText(uint64_t packets, double seconds) {
  return HasRate(packets, seconds) ? Format("%8.1f", Kbps(packets, seconds)) : "       -";
}
// The capture's length as it is measured and told: to the millisecond.
double ToWholeMs(double seconds) { return std::round(seconds * 1000) / 1000; }

// The program a PID belongs to, 0 for none (a table of the whole stream, or unknown).
uint16_t ProgramOf(const StreamMap& map, uint16_t pid) {
  for (const auto& [number, p] : map.programs()) {
    for (uint16_t own : map.PidsOf(number)) {
      if (own == pid) return number;
    }
  }
  return 0;
}

// Whether the capture kept any PID of the program.
bool Kept(const CaptureFacts& f, uint16_t number) {
  for (uint16_t pid : f.map->PidsOf(number)) {
    if (f.stats->pidCounts().count(pid)) return true;
  }
  return false;
}

}  // namespace

std::string SummaryText(const CaptureFacts& f, bool verbose) {
  const TsStats& s = *f.stats;
  std::string out = Format("capture: %llu packets, %.2f MB in %.2f s (%s); first packet %.0f ms after the tune began\n",
                           static_cast<unsigned long long>(s.packets()), static_cast<double>(s.bytes()) / 1e6,
                           f.seconds, f.stopped.c_str(), f.firstPacketMs);
  out += Format("continuity errors: %llu, sync errors: %llu, calls with a length other than 188: %llu\n",
                static_cast<unsigned long long>(s.continuityErrors()), static_cast<unsigned long long>(s.syncErrors()),
                static_cast<unsigned long long>(f.wrongLengths));
  out += "  PID     kind   packets   kbit/s  cc errors  program\n";
  for (const auto& [pid, count] : s.pidCounts()) {
    const std::string kind = f.map->KindOf(pid);
    const uint16_t program = ProgramOf(*f.map, pid);
    out += Format("  0x%04X  %-5s %8llu %s %10llu  %s\n", pid, kind.empty() ? "?" : kind.c_str(),
                  static_cast<unsigned long long>(count), KbpsText(count, f.seconds).c_str(),
                  static_cast<unsigned long long>(s.ContinuityErrorsOf(pid)),
                  program ? std::to_string(program).c_str() : "");
  }
  for (const auto& [number, p] : f.map->programs()) {
    if (!Kept(f, number)) continue;
    out += Format("program %u: %s", number, p.named ? ("\"" + p.name + "\"").c_str() : "(no name in the SDT)");
    if (verbose && !p.provider.empty()) out += " from \"" + p.provider + "\"";
    out += Format(", PMT 0x%04X", p.pmtPid);
    for (const dvb::tables::PmtStream& st : p.streams) out += Format(", %s 0x%04X", dvb::tables::StreamKind(st.streamType), st.pid);
    out += "\n";
  }
  return out;
}

nlohmann::json SummaryJson(const CaptureFacts& f) {
  const TsStats& s = *f.stats;
  nlohmann::json pids = nlohmann::json::array();
  for (const auto& [pid, count] : s.pidCounts()) {
    const uint16_t program = ProgramOf(*f.map, pid);
    pids.push_back({{"pid", pid},
                    {"kind", f.map->KindOf(pid)},
                    {"packets", count},
                    {"kbps", KbpsJson(count, f.seconds)},
                    {"continuity_errors", s.ContinuityErrorsOf(pid)},
                    {"program", program ? nlohmann::json(program) : nlohmann::json(nullptr)}});
  }
  nlohmann::json programs = nlohmann::json::array();
  for (const auto& [number, p] : f.map->programs()) {
    if (!Kept(f, number)) continue;
    nlohmann::json streams = nlohmann::json::array();
    for (const dvb::tables::PmtStream& st : p.streams) {
      streams.push_back({{"pid", st.pid}, {"type", st.streamType}, {"kind", dvb::tables::StreamKind(st.streamType)}});
    }
    programs.push_back({{"number", number},
                        {"name", p.named ? nlohmann::json(p.name) : nlohmann::json(nullptr)},
                        {"provider", p.named ? nlohmann::json(p.provider) : nlohmann::json(nullptr)},
                        {"pmt_pid", p.pmtPid},
                        {"pcr_pid", p.pcrPid},
                        {"streams", streams}});
  }
  return {{"out", f.out},
          {"packets", s.packets()},
          {"bytes", s.bytes()},
          {"seconds", ToWholeMs(f.seconds)},
          {"first_packet_ms", std::llround(f.firstPacketMs)},
          {"stopped", f.stopped},
          {"continuity_errors", s.continuityErrors()},
          {"sync_errors", s.syncErrors()},
          {"wrong_lengths", f.wrongLengths},
          {"pids", pids},
          {"programs", programs}};
}

}  // namespace tools::stream
