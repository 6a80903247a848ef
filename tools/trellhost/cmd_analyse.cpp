// analyse: the ETR 290 checks over a recorded stream (a capture, or a pipe on standard input),
// with each PID's and program's figures; no card is opened.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_options.h"
#include "common/files.h"
#include "commands.h"
#include "dvb/analysis/analyser.h"
#include "dvb/ts/packet.h"

namespace trellhost {
namespace {

struct AnalyseCommand {
  Output out;
  std::string input;
  uint64_t bitRateKbps = 38000;
  uint64_t pidIntervalMs = 5000;
};

double Seconds(uint64_t ticks) { return static_cast<double>(ticks) / dvb::analysis::kClockHz; }

std::string PidList(const std::vector<uint16_t>& pids) {
  std::string text;
  char pid[8];
  for (uint16_t p : pids) {
    snprintf(pid, sizeof pid, "0x%04X", p);
    text += (text.empty() ? "" : " ") + std::string(pid);
  }
  return text;
}

// The packets of the file, or of standard input for "-"; false when it cannot be read.
bool Feed(const std::string& input, dvb::analysis::Analyser* analyser, size_t* leftOver) {
  FILE* in = stdin;
  if (input == "-") {
    if (_setmode(_fileno(stdin), _O_BINARY) == -1) return false;
  } else {
    in = common::OpenFile(input, "rb");
    if (in == nullptr) return false;
  }
  std::vector<uint8_t> buffer(dvb::ts::kPacketSize * 1024);
  size_t held = 0;
  size_t got = 0;
  while ((got = fread(buffer.data() + held, 1, buffer.size() - held, in)) > 0) {
    held += got;
    size_t at = 0;
    for (; at + dvb::ts::kPacketSize <= held; at += dvb::ts::kPacketSize) analyser->Add(&buffer[at]);
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(at), buffer.begin() + static_cast<std::ptrdiff_t>(held),
              buffer.begin());
    held -= at;
  }
  const bool failed = ferror(in) != 0;
  if (in != stdin && fclose(in) != 0) return false;
  *leftOver = held;
  return !failed;
}

nlohmann::json ReportJson(const std::string& input, const dvb::analysis::Report& r) {
  nlohmann::json checks = nlohmann::json::array();
  for (dvb::analysis::Check c : dvb::analysis::kAllChecks) {
    const dvb::analysis::Finding& f = r.of(c);
    nlohmann::json j = {{"name", dvb::analysis::NameOf(c)}, {"priority", dvb::analysis::PriorityOf(c)},
                        {"count", f.count}, {"pids", f.pids}};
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

void PrintReport(const Output& out, const std::string& input, const dvb::analysis::Report& r) {
  FILE* f = out.results;
  fprintf(f, "analyse: %s: %llu packets, %.3f s at %.1f kbit/s\n", input.c_str(),
          static_cast<unsigned long long>(r.packets), Seconds(r.durationTicks), static_cast<double>(r.bitRate) / 1000);
  if (out.Says(1)) {
    fprintf(f, "  PID     kind    packets     kbit/s  cc errors  scrambled\n");
    for (const dvb::analysis::PidFigures& p : r.pids) {
      fprintf(f, "  0x%04X  %-6s %8llu %10.1f %10llu  %s\n", p.pid, p.kind.c_str(),
              static_cast<unsigned long long>(p.packets), static_cast<double>(p.bitRate) / 1000,
              static_cast<unsigned long long>(p.continuityErrors), p.scrambled ? "yes" : "no");
    }
    for (const dvb::analysis::ProgramFigures& p : r.programs) {
      fprintf(f, "program %u: \"%s\", PMT 0x%04X, PCR 0x%04X, PIDs %s\n", p.number, p.name.c_str(), p.pmtPid,
              p.pcrPid, PidList(p.pids).c_str());
    }
  }
  for (dvb::analysis::Check c : dvb::analysis::kAllChecks) {
    const dvb::analysis::Finding& found = r.of(c);
    if (found.count == 0 && !out.Says(1)) continue;
    fprintf(f, "%d %-34s %llu", dvb::analysis::PriorityOf(c), dvb::analysis::NameOf(c),
            static_cast<unsigned long long>(found.count));
    if (found.count > 0) {
      fprintf(f, "  first %.3f s, last %.3f s", Seconds(found.firstTicks), Seconds(found.lastTicks));
      if (!found.pids.empty()) fprintf(f, ", PIDs %s", PidList(found.pids).c_str());
    }
    fprintf(f, "\n");
  }
  fprintf(f, "%s\n", r.PassesPriority1() ? "passes: no first-priority error" : "fails: first-priority errors");
}

int Run(AnalyseCommand& cmd) {
  dvb::analysis::Options options;
  options.bitRate = cmd.bitRateKbps * 1000;
  options.pidInterval = dvb::analysis::Milliseconds(cmd.pidIntervalMs);
  dvb::analysis::Analyser analyser(options);
  size_t leftOver = 0;
  if (!Feed(cmd.input, &analyser, &leftOver)) {
    fprintf(stderr, "trellhost: cannot read %s: %s\n", cmd.input == "-" ? "the standard input" : cmd.input.c_str(),
            common::ErrnoText(errno).c_str());
    return kExitUsage;
  }
  analyser.Finish();
  const dvb::analysis::Report r = analyser.Result();
  if (leftOver > 0 && cmd.out.Says(1)) {
    fprintf(cmd.out.text, "analyse: the last %zu bytes are no whole packet and were left out\n", leftOver);
  }
  if (cmd.out.json) {
    printf("%s\n", ReportJson(cmd.input, r).dump().c_str());
  } else {
    PrintReport(cmd.out, cmd.input, r);
  }
  return r.PassesPriority1() ? kExitOk : kExitStreamErrors;
}

// The shared output options less --take: no card is opened here.
void AddOutput(CLI::App* sub, Output* out) {
  CLI::Option* quiet = sub->add_flag("-q,--quiet", out->quiet, "results and errors only");
  sub->add_flag("-v,--verbose", out->verbose, "more detail")->excludes(quiet);
  sub->add_flag("--json", out->json, "the report as one JSON object on stdout, prose on stderr");
  sub->parse_complete_callback([out] {
    if (out->json) out->text = stderr;
  });
}

}  // namespace

void AddAnalyse(CLI::App& app, int* exitCode) {
  static AnalyseCommand cmd;
  CLI::App* sub = app.add_subcommand("analyse", "the ETR 290 checks over a recorded stream: FILE, or - for a pipe");
  sub->footer("Time within the stream comes from its PCRs; --bitrate is used until they come, or\n"
              "throughout a stream without any. --pid-interval is how long a PID a PMT names may be\n"
              "absent before it is a PID_error.\n\n" +
              ExitCodesText("analyse"));
  sub->add_option("input", cmd.input, "the stream: a .ts file, or - for standard input")->required();
  sub->add_option("--bitrate", cmd.bitRateKbps, "kbit/s of a stream without PCRs (default 38000)")
      ->type_name("KBPS")
      ->transform(NumberIn(1, 1000000, "kbit/s"));
  sub->add_option("--pid-interval", cmd.pidIntervalMs, "ms a referenced PID may be absent (default 5000)")
      ->type_name("MS")
      ->transform(NumberIn(1, 3600000, "ms"));
  AddOutput(sub, &cmd.out);
  sub->callback([exitCode] { *exitCode = Run(cmd); });
}

}  // namespace trellhost
