/*
 * Tells a finished capture as text for people or as one JSON object, without changing it.
 * CaptureText joins sections built by one helper each, while CaptureJson starts from the stream
 * summary's object and adds the capture's own fields to it. A value that was not measured or not
 * named shows as a dash, a question mark or a blank in the text, and mostly as null in the JSON.
 */
#include "capture_result.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "tools/analysis/analysis_report.h"

namespace trellhost {
namespace {

// Declared apart from its definition because GCC does not accept the attribute on a definition
// written this way. It lets the compiler check the arguments against the format; a std::string
// must be passed as c_str().
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  char text[256];
  va_list args;
  va_start(args, format);
  // Output beyond 255 characters is cut, not overrun, so text of open length is better joined with
  // + than formatted through here.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The capture's length as it is measured and told: to the millisecond.
double ToWholeMs(double seconds) { return std::round(seconds * 1000) / 1000; }

std::string PidsText(const tools::stream::StreamSummary& s) {
  std::string out = "  PID     kind   packets   kbit/s  cc errors  program\n";
  for (const tools::stream::PidSummary& p : s.pids) {
    // The inner strings are temporaries that live until the end of this whole statement, so their
    // c_str() pointers hold during the call. The dash for a missing rate is padded to eight
    // characters, the width of %8.1f, which keeps the columns in line.
    out += Format("  0x%04X  %-5s %8llu %s %10llu  %s\n", p.pid, p.kind.empty() ? "?" : p.kind.c_str(),
                  static_cast<unsigned long long>(p.packets), p.kbps ? Format("%8.1f", *p.kbps).c_str() : "       -",
                  static_cast<unsigned long long>(p.continuityErrors),
                  p.program ? std::to_string(p.program).c_str() : "");
  }
  return out;
}

std::string ProgramsText(const tools::stream::StreamSummary& s, bool verbose) {
  std::string out;
  for (const tools::stream::ProgramSummary& p : s.programs) {
    out += Format("program %u: %s", p.number, p.named ? ("\"" + p.name + "\"").c_str() : "(no name in the SDT)");
    // The provider needs both verbose and a non-empty value, so a missing one leaves no empty
    // quotes behind.
    if (verbose && !p.provider.empty()) out += " from \"" + p.provider + "\"";
    out += Format(", PMT 0x%04X", p.pmtPid);
    for (const dvb::tables::PmtStream& st : p.streams) out += Format(", %s 0x%04X", dvb::tables::StreamKind(st.streamType), st.pid);
    out += "\n";
  }
  return out;
}

std::string AnalysisText(const dvb::analysis::Report& r, bool verbose) {
  return Format("analysis: %llu packets, %.3f s at %.1f kbit/s\n", static_cast<unsigned long long>(r.packets),
                static_cast<double>(r.durationTicks) / dvb::analysis::kClockHz, static_cast<double>(r.bitRate) / 1000) +
         tools::analysis::ChecksText(r, verbose);
}

// Builds the object that CaptureJson extends, so a key added here must not clash with one set
// there. Both arms of each ?: are wrapped as json because a number or string and nullptr share no
// type.
nlohmann::json StreamJson(const tools::stream::StreamSummary& s) {
  nlohmann::json pids = nlohmann::json::array();
  for (const tools::stream::PidSummary& p : s.pids) {
    pids.push_back({{"pid", p.pid},
                    {"kind", p.kind},
                    {"packets", p.packets},
                    {"kbps", p.kbps ? nlohmann::json(*p.kbps) : nlohmann::json(nullptr)},
                    {"continuity_errors", p.continuityErrors},
                    {"program", p.program ? nlohmann::json(p.program) : nlohmann::json(nullptr)}});
  }
  nlohmann::json programs = nlohmann::json::array();
  for (const tools::stream::ProgramSummary& p : s.programs) {
    nlohmann::json streams = nlohmann::json::array();
    for (const dvb::tables::PmtStream& st : p.streams) {
      streams.push_back({{"pid", st.pid}, {"type", st.streamType}, {"kind", dvb::tables::StreamKind(st.streamType)}});
    }
    programs.push_back({{"number", p.number},
                        {"name", p.named ? nlohmann::json(p.name) : nlohmann::json(nullptr)},
                        {"provider", p.named ? nlohmann::json(p.provider) : nlohmann::json(nullptr)},
                        {"pmt_pid", p.pmtPid},
                        {"pcr_pid", p.pcrPid},
                        {"streams", streams}});
  }
  return {{"packets", s.packets}, {"bytes", s.bytes},    {"continuity_errors", s.continuityErrors},
          {"sync_errors", s.syncErrors}, {"pids", pids}, {"programs", programs}};
}

}  // namespace

std::string CaptureText(const CaptureResult& c) {
  const tools::stream::StreamSummary& s = c.stream;
  std::string out = Format("capture: %llu packets, %.2f MB in %.2f s (%s); first packet %.0f ms after the tune began\n",
                           static_cast<unsigned long long>(s.packets), static_cast<double>(s.bytes) / 1e6, c.seconds,
                           c.stopped.c_str(), c.firstPacketMs);
  out += Format("continuity errors: %llu, sync errors: %llu, calls with a length other than 188: %llu\n",
                static_cast<unsigned long long>(s.continuityErrors), static_cast<unsigned long long>(s.syncErrors),
                static_cast<unsigned long long>(c.wrongLengths));
  out += PidsText(s) + ProgramsText(s, c.verbose) + tools::capture::EventsText(c.events);
  // The analysis section and the "written" line depend on separate optionals, so either can appear
  // without the other.
  if (c.analysis) out += AnalysisText(*c.analysis, c.verbose);
  if (c.written) out += "written: " + *c.written + "\n";
  return out;
}

nlohmann::json CaptureJson(const CaptureResult& c) {
  nlohmann::json j = StreamJson(c.stream);
  j["out"] = c.out;
  // Rounded to the millisecond: 12.34567 s is told as 12.346.
  j["seconds"] = ToWholeMs(c.seconds);
  j["first_packet_ms"] = std::llround(c.firstPacketMs);
  j["stopped"] = c.stopped;
  j["wrong_lengths"] = c.wrongLengths;
  j["written_bytes"] = c.writtenBytes;
  j["kept_as"] = c.keptAs ? nlohmann::json(*c.keptAs) : nlohmann::json(nullptr);
  j["gap"] = !c.events.empty();
  // Set before the loop so that a capture without events still has an empty array here, in step
  // with gap being false.
  j["events"] = nlohmann::json::array();
  for (const tools::capture::StreamEvent& e : c.events) {
    // atMs is rounded to whole milliseconds first and then divided: 1234.6 ms becomes 1.235 s.
    j["events"].push_back({{"at_s", std::round(e.atMs) / 1000}, {"event", e.what}});
  }
  // Unlike kept_as, this key is left out altogether when no analysis was made.
  if (c.analysis) j["analysis"] = tools::analysis::AnalysisJson(c.out, *c.analysis);
  return j;
}

}  // namespace trellhost
