/*
 * Renders a finished report in two forms, JSON for programs and text for people. Both walk
 * kAllChecks in its order and share the tick conversion and the test of whether a check could be
 * judged, so they agree on times and on that flag. The report is only read, and nothing is kept
 * between calls.
 */
#include "tools/analysis/analysis_report.h"

#include <cstdio>

namespace tools::analysis {
namespace {

using dvb::analysis::Check;

double Seconds(uint64_t ticks) { return static_cast<double>(ticks) / dvb::analysis::kClockHz; }

std::string PidList(const std::vector<uint16_t>& pids) {
  std::string text;
  // Six characters and the terminator fit, as a 16-bit PID never needs more than four hex digits:
  // 0x1FFF gives "0x1FFF", 0 gives "0x0000".
  char pid[8];
  for (uint16_t p : pids) {
    std::snprintf(pid, sizeof pid, "0x%04X", p);
    text += (text.empty() ? "" : " ") + std::string(pid);
  }
  return text;
}

// Only the PCR accuracy check can go unjudged; its zero count then does not mean the stream kept
// to the limit.
bool Judged(const dvb::analysis::Report& r, Check c) {
  return c != Check::kPcrAccuracyError || r.pcrAccuracyJudged;
}

}  // namespace

nlohmann::json AnalysisJson(const std::string& input, const dvb::analysis::Report& r) {
  // Starting from array() makes an empty list come out as [] and not null.
  nlohmann::json checks = nlohmann::json::array();
  for (Check c : dvb::analysis::kAllChecks) {
    const dvb::analysis::Finding& f = r.of(c);
    nlohmann::json j = {{"name", dvb::analysis::NameOf(c)}, {"priority", dvb::analysis::PriorityOf(c)},
                        {"count", f.count}, {"pids", f.pids}, {"judged", Judged(r, c)}};
    // Without a finding the two time keys are absent, so readers must test count first.
    if (f.count > 0) {
      j["first_s"] = Seconds(f.firstTicks);
      j["last_s"] = Seconds(f.lastTicks);
    }
    checks.push_back(j);
  }
  nlohmann::json pids = nlohmann::json::array();
  for (const dvb::analysis::PidFigures& p : r.pids) {
    pids.push_back({{"pid", p.pid}, {"kind", p.kind}, {"packets", p.packets}, {"bit_rate", p.bitRate},
                    {"continuity_errors", p.continuityErrors}, {"scrambled", p.scrambled}});
  }
  nlohmann::json programs = nlohmann::json::array();
  for (const dvb::analysis::ProgramFigures& p : r.programs) {
    programs.push_back({{"number", p.number}, {"pmt_pid", p.pmtPid}, {"pcr_pid", p.pcrPid}, {"pids", p.pids},
                        {"name", p.name}});
  }
  return {{"input", input}, {"packets", r.packets}, {"duration_s", Seconds(r.durationTicks)},
          {"bit_rate", r.bitRate}, {"passes", r.PassesPriority1()}, {"checks", checks},
          {"pids", pids}, {"programs", programs}};
}

std::string ChecksText(const dvb::analysis::Report& r, bool everyCheck) {
  std::string text;
  char line[512];
  for (Check c : dvb::analysis::kAllChecks) {
    const dvb::analysis::Finding& found = r.of(c);
    // This also drops an unjudged check with no findings, so its note below then shows only with
    // everyCheck.
    if (found.count == 0 && !everyCheck) continue;
    std::snprintf(line, sizeof line, "%d %-34s %llu", dvb::analysis::PriorityOf(c), dvb::analysis::NameOf(c),
                  static_cast<unsigned long long>(found.count));
    // Appended before the buffer is reused for the times.
    text += line;
    if (found.count > 0) {
      std::snprintf(line, sizeof line, "  first %.3f s, last %.3f s", Seconds(found.firstTicks), Seconds(found.lastTicks));
      text += line;
      if (!found.pids.empty()) text += ", PIDs " + PidList(found.pids);
    }
    if (!Judged(r, c)) text += "  not judged: the stream has no null packets, so its packets' places are not their times";
    text += "\n";
  }
  return text + (r.PassesPriority1() ? "passes: no first-priority error\n" : "fails: first-priority errors\n");
}

}  // namespace tools::analysis
