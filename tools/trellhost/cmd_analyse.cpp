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

#include "analyse_result.h"
#include "cli_options.h"
#include "common/files.h"
#include "commands.h"
#include "dvb/analysis/analyser.h"
#include "dvb/ts/packet.h"

namespace trellhost {
namespace {

// The initial values are the defaults the help texts name; an option that is not given leaves its
// field as it is here.
struct AnalyseCommand {
  Output out;
  std::string input;
  uint64_t bitRateKbps = 38000;
  uint64_t pidIntervalMs = 5000;
  std::string svgPath;  // the rates' picture, when asked for
};

// The packets of the file, or of standard input for "-"; false when it cannot be read.
bool Feed(const std::string& input, dvb::analysis::Analyser* analyser, size_t* leftOver) {
  FILE* in = stdin;
  if (input == "-") {
    // Windows opens standard input in text mode, which would change line-end bytes and take 0x1A
    // as the end, spoiling packet data.
    if (_setmode(_fileno(stdin), _O_BINARY) == -1) return false;
  } else {
    in = common::OpenFile(input, "rb");
    if (in == nullptr) return false;
  }
  // Holds 1024 whole packets. Less than one packet is ever carried over, so there is always room
  // for the next read and fread returns 0 only at the end or on an error.
  std::vector<uint8_t> buffer(dvb::ts::kPacketSize * 1024);
  size_t held = 0;
  size_t got = 0;
  // Reads need not end on a packet boundary. If 500 bytes arrive, two packets (376 bytes) are
  // added, the other 124 move to the front, and the next read continues behind them.
  while ((got = fread(buffer.data() + held, 1, buffer.size() - held, in)) > 0) {
    held += got;
    size_t at = 0;
    for (; at + dvb::ts::kPacketSize <= held; at += dvb::ts::kPacketSize) analyser->Add(&buffer[at]);
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(at), buffer.begin() + static_cast<std::ptrdiff_t>(held),
              buffer.begin());
    held -= at;
  }
  // fread returns 0 for the end and for an error alike; ferror tells them apart.
  const bool failed = ferror(in) != 0;
  if (in != stdin && fclose(in) != 0) return false;
  *leftOver = held;
  return !failed;
}

// Opens the picture's file, feeds the stream, prints the report, then writes the picture. An
// output failure returns kExitOutput even when the stream itself passed.
int Run(AnalyseCommand& cmd) {
  dvb::analysis::Options options;
  // The option is in kbit/s and the analyser takes bit/s: 38000 becomes 38,000,000.
  options.bitRate = cmd.bitRateKbps * 1000;
  options.pidInterval = dvb::analysis::Milliseconds(cmd.pidIntervalMs);
  dvb::analysis::Analyser analyser(options);
  // Refused before a byte is read, as a capture's output is before the card is opened.
  common::ReplacingFile picture;
  if (!cmd.svgPath.empty() && !picture.Open(cmd.svgPath)) {
    fprintf(stderr, "trellhost: %s: nothing analysed\n", picture.error().c_str());
    return kExitOutput;
  }
  size_t leftOver = 0;
  if (!Feed(cmd.input, &analyser, &leftOver)) {
    fprintf(stderr, "trellhost: cannot read %s: %s\n", cmd.input == "-" ? "the standard input" : cmd.input.c_str(),
            common::ErrnoText(errno).c_str());
    return kExitUsage;
  }
  // Closes the analysis after the last packet, before the result is taken.
  analyser.Finish();
  const AnalyseResult result{cmd.input, analyser.Result()};
  // leftOver is the tail shorter than a packet that Feed still held at the end. The notice goes to
  // the prose stream, so it never lands between JSON on stdout.
  if (leftOver > 0 && cmd.out.Says(1)) {
    fprintf(cmd.out.text, "analyse: the last %zu bytes are no whole packet and were left out\n", leftOver);
  }
  if (cmd.out.json) {
    printf("%s\n", AnalyseJson(result).dump().c_str());
  } else {
    fputs(AnalyseText(result, cmd.out).c_str(), cmd.out.results);
  }
  if (!cmd.svgPath.empty()) {
    const std::string svg = AnalyseSvg(result);
    // Committed only after a full write, and after the report has been printed, so a failed
    // picture does not cost the user the report.
    if (!picture.Write(svg.data(), svg.size()) || !picture.Commit()) {
      fprintf(stderr, "trellhost: %s\n", picture.error().c_str());
      return kExitOutput;
    }
  }
  // The exit code follows the first-priority checks alone; faults of lower priority are reported
  // but still give kExitOk.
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
  // Static because CLI11 keeps the addresses of its fields and the callback uses it after this
  // function has returned. For the same reason exitCode must outlive the parse.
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
