// analyse: the ETR 290 checks over a recorded stream (a capture, or a pipe on standard input),
// with each PID's and program's figures; no card is opened.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <cerrno>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analyse_result.h"
#include "cli_options.h"
#include "common/files.h"
#include "commands.h"
#include "dvb/analysis/analyser.h"
#include "dvb/analysis/stream_feed.h"
#include "dvb/ts/packet.h"

namespace trellhost {
namespace {

struct AnalyseCommand {
  Output out;
  std::string input;
  uint64_t bitRateKbps = 38000;
  uint64_t pidIntervalMs = 5000;
  std::string svgPath;  // the rates' picture, when asked for
};

// The packets of the file, or of standard input for "-"; false when it cannot be read.
bool Feed(const std::string& input, dvb::analysis::Analyser* analyser, uint64_t* leftOver) {
  FILE* in = stdin;
  if (input == "-") {
    if (_setmode(_fileno(stdin), _O_BINARY) == -1) return false;
  } else {
    in = common::OpenFile(input, "rb");
    if (in == nullptr) return false;
  }
  std::vector<uint8_t> buffer(dvb::ts::kPacketSize * 1024);
  dvb::analysis::StreamFeed feed(analyser);
  size_t got = 0;
  while ((got = fread(buffer.data(), 1, buffer.size(), in)) > 0) feed.Add(buffer.data(), got);
  const bool failed = ferror(in) != 0;
  if (in != stdin && fclose(in) != 0) return false;
  feed.Finish();
  *leftOver = feed.leftOver();
  return !failed;
}

int Run(AnalyseCommand& cmd) {
  dvb::analysis::Options options;
  options.bitRate = cmd.bitRateKbps * 1000;
  options.pidInterval = dvb::analysis::Milliseconds(cmd.pidIntervalMs);
  dvb::analysis::Analyser analyser(options);
  // Refused before a byte is read, as a capture's output is before the card is opened.
  common::ReplacingFile picture;
  if (!cmd.svgPath.empty() && !picture.Open(cmd.svgPath)) {
    fprintf(stderr, "trellhost: %s: nothing analysed\n", picture.error().c_str());
    return kExitOutput;
  }
  uint64_t leftOver = 0;
  if (!Feed(cmd.input, &analyser, &leftOver)) {
    fprintf(stderr, "trellhost: cannot read %s: %s\n", cmd.input == "-" ? "the standard input" : cmd.input.c_str(),
            common::ErrnoText(errno).c_str());
    return kExitUsage;
  }
  const AnalyseResult result{cmd.input, analyser.Result()};
  if (leftOver > 0 && cmd.out.Says(1)) {
    fprintf(cmd.out.text, "analyse: the last %llu bytes are no whole packet and were left out\n",
            static_cast<unsigned long long>(leftOver));
  }
  if (cmd.out.json) {
    printf("%s\n", AnalyseJson(result).dump().c_str());
  } else {
    fputs(AnalyseText(result, cmd.out).c_str(), cmd.out.results);
  }
  if (!cmd.svgPath.empty()) {
    const std::string svg = AnalyseSvg(result);
    if (!picture.Write(svg.data(), svg.size()) || !picture.Commit()) {
      fprintf(stderr, "trellhost: %s\n", picture.error().c_str());
      return kExitOutput;
    }
  }
  return result.report.PassesPriority1() ? kExitOk : kExitStreamErrors;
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
              "absent before it is a PID_error. --svg draws the bit rate of each PID (the ten\n"
              "busiest) over stream time, with each continuity error, PCR fault and sync loss\n"
              "marked where it came.\n\n" +
              ExitCodesText("analyse"));
  sub->add_option("input", cmd.input, "the stream: a .ts file, or - for standard input")->required();
  sub->add_option("--bitrate", cmd.bitRateKbps, "kbit/s of a stream without PCRs (default 38000)")
      ->type_name("KBPS")
      ->transform(NumberIn(1, 1000000, "kbit/s"));
  sub->add_option("--pid-interval", cmd.pidIntervalMs, "ms a referenced PID may be absent (default 5000)")
      ->type_name("MS")
      ->transform(NumberIn(1, 3600000, "ms"));
  sub->add_option("--svg", cmd.svgPath, "also draw each PID's bit rate over time, with the faults marked, as an SVG picture in FILE")
      ->type_name("FILE");
  AddOutput(sub, &cmd.out);
  sub->callback([exitCode] { *exitCode = Run(cmd); });
}

}  // namespace trellhost
