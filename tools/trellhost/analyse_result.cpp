/*
 * Renders a finished analysis report as prose, as a JSON object or as an SVG picture of bit rates
 * over time. Nothing here measures the stream: each renderer reads the same const report, sharing
 * small helpers for seconds and PID text. The prose drops detail with the output's verbosity,
 * while the JSON lists each check whatever its count. The picture chooses its PIDs by packet
 * total, turns packets per step into rates and passes the lot to RateSvg.
 */
#include "analyse_result.h"

#include <stdio.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "dvb/ts/packet.h"
#include "tools/picture/rate_picture.h"

namespace trellhost {
namespace {

using dvb::analysis::Check;

// The PIDs drawn, the busiest first: more lines than this no one tells apart.
constexpr size_t kMostLines = 10;

double Seconds(uint64_t ticks) { return static_cast<double>(ticks) / dvb::analysis::kClockHz; }

std::string Hex(uint16_t value) {
  char text[8];
  snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

std::string PidList(const std::vector<uint16_t>& pids) {
  std::string text;
  for (uint16_t p : pids) text += (text.empty() ? "" : " ") + Hex(p);
  return text;
}

// Goes through kAllChecks in order; a check that found nothing gets a line only when Says(1)
// holds, so without that an empty result means no check counted a fault.
std::string FindingsText(const dvb::analysis::Report& r, const Output& out) {
  std::string text;
  for (Check c : dvb::analysis::kAllChecks) {
    const dvb::analysis::Finding& found = r.of(c);
    if (found.count == 0 && !out.Says(1)) continue;
    char line[160];
    snprintf(line, sizeof line, "%d %-34s %llu", dvb::analysis::PriorityOf(c), dvb::analysis::NameOf(c),
             static_cast<unsigned long long>(found.count));
    text += line;
    if (found.count > 0) {
      snprintf(line, sizeof line, "  first %.3f s, last %.3f s", Seconds(found.firstTicks), Seconds(found.lastTicks));
      text += line;
      // The PID list has no fixed length, so it is joined to the string instead of being formatted
      // into the 160-byte line.
      if (!found.pids.empty()) text += ", PIDs " + PidList(found.pids);
    }
    text += "\n";
  }
  return text;
}

// "0x0101 video, Trell One": its kind, and the program's name for a PID of one.
std::string LineLabel(const dvb::analysis::Report& r, uint16_t pid) {
  std::string kind;
  for (const dvb::analysis::PidFigures& p : r.pids) {
    if (p.pid == pid) kind = p.kind;
  }
  std::string label = Hex(pid) + (kind.empty() ? "" : " " + kind);
  // The first program with the PID as its PMT or among its PIDs gives the name, so a PID shared by
  // two programs carries the earlier one's. A nameless program 7 gives "0x0101 video, program 7".
  for (const dvb::analysis::ProgramFigures& p : r.programs) {
    const bool of = p.pmtPid == pid || std::find(p.pids.begin(), p.pids.end(), pid) != p.pids.end();
    if (of) return label + ", " + (p.name.empty() ? "program " + std::to_string(p.number) : p.name);
  }
  return label;
}

// Turns packets per step into Mbit/s. With 1 s steps and a 2.4 s stream, step 2 lasts min(1, 2.4 -
// 2) = 0.4 s, so 1000 packets of 188 bytes, 1,504,000 bits, make 3.76 Mbit/s there and not 1.504.
std::vector<double> Rates(const dvb::analysis::Timeline& t, const std::vector<uint32_t>& packets, double duration) {
  const double step = Seconds(t.stepTicks);
  std::vector<double> mbps;
  for (size_t i = 0; i < packets.size(); ++i) {
    // The last step lasts only to the stream's end.
    const double length = std::min(step, duration - static_cast<double>(i) * step);
    const double bits = static_cast<double>(packets[i]) * dvb::ts::kPacketSize * 8;
    // A step starting at or past the stream's end has no positive length and is given the rate 0,
    // which avoids a division by zero or a negative rate.
    mbps.push_back(length > 0 ? bits / length / 1e6 : 0);
  }
  return mbps;
}

// Writes *kind only when it returns true, so the caller must test the result before reading it.
// The three PCR checks share one marker, and checks not named here get none.
bool MomentKindOf(Check c, tools::picture::MomentKind* kind) {
  switch (c) {
    case Check::kContinuityCountError: *kind = tools::picture::MomentKind::kContinuity; return true;
    case Check::kPcrRepetitionError:
    case Check::kPcrDiscontinuityError:
    case Check::kPcrAccuracyError: *kind = tools::picture::MomentKind::kPcr; return true;
    case Check::kTsSyncLoss: *kind = tools::picture::MomentKind::kSyncLoss; return true;
    default: return false;
  }
}

std::string InputName(const std::string& input) {
  if (input == "-") return "the standard input";
  const size_t slash = input.find_last_of("/\\");
  return slash == std::string::npos ? input : input.substr(slash + 1);
}

}  // namespace

std::string AnalyseText(const AnalyseResult& result, const Output& out) {
  const dvb::analysis::Report& r = result.report;
  char line[160];
  // The input's name is joined on outside the buffer, so a long path cannot push the figures out
  // of the 160 bytes.
  snprintf(line, sizeof line, ": %llu packets, %.3f s at %.1f kbit/s\n", static_cast<unsigned long long>(r.packets),
           Seconds(r.durationTicks), static_cast<double>(r.bitRate) / 1000);
  std::string text = "analyse: " + result.input + line;
  if (out.Says(1)) {
    text += "  PID     kind    packets     kbit/s  cc errors  scrambled\n";
    for (const dvb::analysis::PidFigures& p : r.pids) {
      snprintf(line, sizeof line, "  0x%04X  %-6s %8llu %10.1f %10llu  %s\n", p.pid, p.kind.c_str(),
               static_cast<unsigned long long>(p.packets), static_cast<double>(p.bitRate) / 1000,
               static_cast<unsigned long long>(p.continuityErrors), p.scrambled ? "yes" : "no");
      text += line;
    }
    for (const dvb::analysis::ProgramFigures& p : r.programs) {
      text += "program " + std::to_string(p.number) + ": \"" + p.name + "\", PMT " + Hex(p.pmtPid) + ", PCR " + Hex(p.pcrPid) +
              ", PIDs " + PidList(p.pids) + "\n";
    }
  }
  text += FindingsText(r, out);
  return text + (r.PassesPriority1() ? "passes: no first-priority error\n" : "fails: first-priority errors\n");
}

nlohmann::json AnalyseJson(const AnalyseResult& result) {
  const dvb::analysis::Report& r = result.report;
  nlohmann::json checks = nlohmann::json::array();
  for (Check c : dvb::analysis::kAllChecks) {
    const dvb::analysis::Finding& f = r.of(c);
    nlohmann::json j = {{"name", dvb::analysis::NameOf(c)}, {"priority", dvb::analysis::PriorityOf(c)},
                        {"count", f.count}, {"pids", f.pids}};
    // The two times exist only for a check that found something; a reader of the JSON must look at
    // count before asking for them.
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
  return {{"input", result.input}, {"packets", r.packets}, {"duration_s", Seconds(r.durationTicks)},
          {"bit_rate", r.bitRate}, {"passes", r.PassesPriority1()}, {"checks", checks},
          {"pids", pids}, {"programs", programs}};
}

std::string AnalyseSvg(const AnalyseResult& result) {
  const dvb::analysis::Report& r = result.report;
  const dvb::analysis::Timeline& t = r.timeline;
  tools::picture::RatePicture picture;
  picture.durationSeconds = Seconds(r.durationTicks);
  picture.stepSeconds = Seconds(t.stepTicks);
  char line[160];
  snprintf(line, sizeof line, ": %.1f s at %.2f Mbit/s, ", picture.durationSeconds, static_cast<double>(r.bitRate) / 1e6);
  picture.title = InputName(result.input) + line + (r.PassesPriority1() ? "passes" : "first-priority errors");
  // Pointers into the report's timeline save copying the step counts; they hold because the report
  // is const and outlives this call.
  std::vector<const dvb::analysis::PidSteps*> busiest;
  for (const dvb::analysis::PidSteps& p : t.pids) busiest.push_back(&p);
  // Sorts by total packets, largest first. The uint64_t start value makes the sum 64 bits wide
  // although the steps are 32, and the stable sort keeps PIDs with equal totals in timeline order,
  // so the same report always draws the same lines.
  std::stable_sort(busiest.begin(), busiest.end(), [](const dvb::analysis::PidSteps* a, const dvb::analysis::PidSteps* b) {
    return std::accumulate(a->packets.begin(), a->packets.end(), uint64_t{0}) > std::accumulate(b->packets.begin(), b->packets.end(), uint64_t{0});
  });
  if (busiest.size() > kMostLines) busiest.resize(kMostLines);
  // Once the busiest are chosen they are put in PID order, so this sort must come after the cut or
  // it would keep the lowest PIDs instead.
  std::sort(busiest.begin(), busiest.end(), [](const dvb::analysis::PidSteps* a, const dvb::analysis::PidSteps* b) { return a->pid < b->pid; });
  for (const dvb::analysis::PidSteps* p : busiest) {
    picture.lines.push_back({LineLabel(r, p->pid), Rates(t, p->packets, picture.durationSeconds)});
  }
  for (const dvb::analysis::Moment& m : t.moments) {
    tools::picture::MomentKind kind;
    if (MomentKindOf(m.check, &kind)) picture.moments.push_back({Seconds(m.ticks), kind});
  }
  picture.note = "bit rate per PID in steps of " + std::to_string(t.stepTicks / dvb::analysis::Milliseconds(1)) + " ms";
  // True only when the cut above dropped something: 14 PIDs leave 10 in busiest, and the note says
  // "the 10 busiest of 14 PIDs".
  if (t.pids.size() > busiest.size()) {
    picture.note += "; the " + std::to_string(busiest.size()) + " busiest of " + std::to_string(t.pids.size()) + " PIDs";
  }
  if (t.momentsLeftOut > 0) picture.note += "; the first " + std::to_string(t.moments.size()) + " faults marked";
  return tools::picture::RateSvg(picture);
}

}  // namespace trellhost
