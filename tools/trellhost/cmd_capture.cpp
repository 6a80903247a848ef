// capture: tune, then write the packets the plug-in delivers to a .ts file or the standard
// output, whole or filtered to programs and PIDs.
#include <set>
#include <vector>

#include "card_session.h"
#include "cli_options.h"
#include "commands.h"
#include "console.h"
#include "tools/stream/pid_filter.h"
#include "tools/stream/stream_map.h"
#include "tools/stream/stream_summary.h"
#include "tools/stream/ts_stats.h"
#include "packet_sink.h"
#include "stream_output.h"
#include "dvb/ts/packet.h"

namespace trellhost {
namespace {

constexpr DWORD kPollMs = 100;
constexpr DWORD kProgressMs = 500;
constexpr size_t kPacket = dvb::ts::kPacketSize;

struct CaptureCommand {
  TuneArgs args;
  Output out;
  std::string path;
  std::string seconds;
  std::string packets;
  std::string startTimeout = "5";
  std::vector<std::string> pids;
  std::vector<std::string> programs;
  bool allPids = false;
};

// What the capture keeps: the PIDs and programs asked for; a channel named by its name alone
// keeps its own program, as dvbv5-zap records a channel's PIDs.
tools::stream::PidFilter MakeFilter(const CaptureCommand& cmd, const Tuning& t) {
  std::set<uint16_t> pids, programs;
  for (const std::string& p : cmd.pids) pids.insert(static_cast<uint16_t>(NumberOf(p)));
  for (const std::string& p : cmd.programs) programs.insert(static_cast<uint16_t>(NumberOf(p)));
  if (pids.empty() && programs.empty() && !cmd.allPids && t.serviceId != 0) programs.insert(t.serviceId);
  return tools::stream::PidFilter(pids, programs);
}

struct Recording {
  tools::stream::TsStats stats;
  tools::stream::StreamMap map;
  std::string stopped;
  bool writeFailed = false;
};

void PrintProgress(const Recording& r, double seconds) {
  const double mb = static_cast<double>(r.stats.bytes()) / 1e6;
  fprintf(stderr, "\r%10llu packets  %8.2f MB  %6.2f Mbit/s  %llu continuity errors ",
          static_cast<unsigned long long>(r.stats.packets()), mb, seconds > 0 ? mb * 8 / seconds : 0.0,
          static_cast<unsigned long long>(r.stats.continuityErrors()));
  fflush(stderr);
}

// Writes what the filter keeps until the limit, the time, Ctrl+C or the reader's end.
void Record(PacketSink& sink, StreamOutput& output, tools::stream::PidFilter& filter, uint64_t packetLimit,
            uint32_t limitMs, double firstAt, bool progress, Recording* r) {
  std::vector<uint8_t> chunk, kept;
  double lastProgress = NowMs();
  for (;;) {
    const bool timeUp = limitMs != 0 && NowMs() - firstAt >= limitMs;
    const bool interrupted = Interrupted();
    sink.Take(&chunk);
    kept.clear();
    for (size_t i = 0; i + kPacket <= chunk.size(); i += kPacket) {
      if (packetLimit != 0 && r->stats.packets() >= packetLimit) break;
      // One map of the whole stream's tables: it names what the kept PIDs are, also those of
      // PIDs left out, and gives the filter the whole PAT and SDT it rebuilds.
      const std::vector<dvb::psi::Table>& completed = r->map.Add(chunk.data() + i);
      const size_t from = kept.size();
      filter.Pass(chunk.data() + i, r->map, completed, &kept);
      for (size_t k = from; k < kept.size(); k += kPacket) {
        if (packetLimit != 0 && r->stats.packets() >= packetLimit) {
          kept.resize(k);
          break;
        }
        r->stats.Add(kept.data() + k);
      }
    }
    if (!kept.empty() && !output.Write(kept.data(), kept.size())) {
      r->stopped = output.readerGone() ? "reader closed" : "write failed";
      r->writeFailed = !output.readerGone();
      return;
    }
    if (progress && NowMs() - lastProgress >= kProgressMs) {
      PrintProgress(*r, (NowMs() - firstAt) / 1000);
      lastProgress = NowMs();
    }
    if (packetLimit != 0 && r->stats.packets() >= packetLimit) {
      r->stopped = "packets";
      break;
    }
    // The PAT has come and lists none of the programs asked for: waiting longer keeps nothing.
    if (filter.NothingToKeep(r->map)) {
      r->stopped = "nothing to keep";
      break;
    }
    if (interrupted || timeUp) {
      r->stopped = interrupted ? "interrupted" : "seconds";
      break;
    }
    Sleep(kPollMs);
  }
  if (progress) {
    PrintProgress(*r, (NowMs() - firstAt) / 1000);
    fprintf(stderr, "\n");
  }
}

int Run(CaptureCommand& cmd) {
  Tuning t;
  if (!ResolveTuning(cmd.args, &t)) return kExitUsage;
  StreamOutput output;
  if (!output.Open(cmd.path)) {
    fprintf(stderr, "trellhost: %s: nothing tuned\n", output.error().c_str());
    return kExitOutput;
  }
  // The stream owns standard output: every word goes to standard error.
  if (output.toStdout()) cmd.out.GiveStdoutToStream();
  const uint64_t packetLimit = cmd.packets.empty() ? 0 : NumberOf(cmd.packets);
  // A file is five seconds unless told; the standard output runs until interrupted (as dvbv5-zap -r).
  const uint32_t limitMs = !cmd.seconds.empty()   ? MillisecondsOf(cmd.seconds)
                           : packetLimit != 0     ? 0
                           : output.toStdout()    ? 0
                                                  : 5000;
  tools::stream::PidFilter filter = MakeFilter(cmd, t);

  // The sink outlives the card: closing the card stops the stream before the sink goes.
  PacketSink sink;
  CardSession card;
  const int opened = card.Open();
  if (opened != kExitOk) return opened;
  // Taken from the tune on: the plug-in holds the first packets of the new transponder back
  // until the tune returns, and hands them over at once.
  sink.MakeCurrent();
  card.host().ops().SetPacketCallback(&PacketSink::OnPacket);
  const double tunedAt = NowMs();
  const TuneOutcome o = card.Tune(t);
  Output tuneOut = cmd.out;
  tuneOut.json = false;
  if (cmd.out.Says(1) || !o.locked) ReportTune(tuneOut, t, o);
  if (o.interrupted) return kExitInterrupted;
  if (!o.locked) {
    fprintf(stderr, "trellhost: no lock: nothing captured, %s not written\n", cmd.path.c_str());
    return kExitNoLock;
  }
  const uint32_t startMs = MillisecondsOf(cmd.startTimeout);
  while (sink.firstPacketAt() == 0 && !Interrupted() && NowMs() - tunedAt < startMs + o.lockMs) Sleep(10);
  if (Interrupted()) return kExitInterrupted;
  if (sink.firstPacketAt() == 0) {
    fprintf(stderr, "trellhost: locked, but no packet came within %s s: %s not written\n", cmd.startTimeout.c_str(),
            cmd.path.c_str());
    return kExitNoStream;
  }
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  const double firstAt = static_cast<double>(sink.firstPacketAt()) * 1000.0 / static_cast<double>(f.QuadPart);
  Recording r;
  Record(sink, output, filter, packetLimit, limitMs, firstAt, cmd.out.Says(1) && IsTerminal(stderr), &r);
  card.host().ops().SetPacketCallback(nullptr);
  const double seconds = (NowMs() - firstAt) / 1000;
  if (r.writeFailed) {
    fprintf(stderr, "trellhost: %s: nothing kept\n", output.error().c_str());
    return kExitNoStream;
  }
  for (uint16_t missing : filter.MissingPrograms(r.map)) {
    fprintf(stderr, "trellhost: program %u is not in this transponder's PAT\n", missing);
  }
  if (!filter.KeptSomethingAsked(r.map)) {
    output.Abandon();
    fprintf(stderr, "trellhost: nothing asked for is in this transponder: %s not written\n", cmd.path.c_str());
    return kExitNothingToKeep;
  }
  if (!output.Commit()) {
    fprintf(stderr, "trellhost: %s\n", output.error().c_str());
    return kExitOutput;
  }
  const tools::stream::CaptureFacts facts{&r.stats, &r.map, seconds, firstAt - tunedAt, sink.wrongLengths(), r.stopped,
                                     cmd.path};
  if (cmd.out.json) {
    fprintf(cmd.out.results, "%s\n", tools::stream::SummaryJson(facts).dump().c_str());
  } else {
    fputs(tools::stream::SummaryText(facts, cmd.out.verbose).c_str(), cmd.out.text);
    if (!output.toStdout()) fprintf(cmd.out.text, "written: %s\n", cmd.path.c_str());
  }
  return r.stopped == "interrupted" ? kExitInterrupted : kExitOk;
}

}  // namespace

void AddCapture(CLI::App& app, int* exitCode) {
  static CaptureCommand cmd;
  CLI::App* sub = app.add_subcommand("capture", "tune and write the transport stream to a file or stdout");
  sub->footer(std::string(kTuneOptionsNote) +
              "\nThe stream goes to FILE.part, renamed FILE when done; '-o -' writes it to standard\n"
              "output (messages then go to standard error) and runs until Ctrl+C unless limited.\n"
              "A channel named by NAME keeps its own program (as dvbv5-zap); -P keeps every PID.\n"
              "--program rewrites the PAT and SDT to the kept programs, as tsp's zap does. Unlike\n"
              "dvbv5-zap, -t bounds the wait for the lock only; the length is --seconds/--packets.\n\n" +
              ExitCodesText("capture"));
  AddTuneOptions(sub, &cmd.args);
  AddOutputOptions(sub, &cmd.out, true);
  sub->add_option("-o,--out", cmd.path, "the .ts file to write, or - for standard output")->type_name("FILE")->required();
  CLI::Option* seconds =
      sub->add_option("--seconds", cmd.seconds, "capture time from the first packet (file default 5; 0 until Ctrl+C)")
          ->type_name("S")
          ->check(SecondsUpTo(86400));
  sub->add_option("--packets", cmd.packets, "stop after N packets kept")
      ->type_name("N")
      ->check(NumberIn(1, 1000000000))
      ->excludes(seconds);
  sub->add_option("--start-timeout", cmd.startTimeout, "seconds to wait for the first packet (default 5)")
      ->type_name("S")
      ->check(SecondsUpTo(600));
  CLI::Option* pid = sub->add_option("--pid", cmd.pids, "keep this PID (repeat for more)")->type_name("PID")->check(NumberIn(0, 0x1FFF));
  CLI::Option* program = sub->add_option("--program", cmd.programs, "keep this program with its PAT, PMT and SDT (repeat)")
                             ->type_name("N")
                             ->check(NumberIn(1, 0xFFFF));
  sub->add_flag("-P,--all-pids", cmd.allPids, "keep every PID of the transponder")->excludes(pid)->excludes(program);
  sub->callback([exitCode] { *exitCode = Run(cmd); });
}

}  // namespace trellhost
