// capture: tune, then write the packets the plug-in delivers to a .ts file or the standard
// output, whole or filtered to programs and PIDs.
#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "capture_result.h"
#include "card_session.h"
#include "cli_options.h"
#include "commands.h"
#include "common/number.h"
#include "common/program_text.h"
#include "console.h"
#include "dvb/analysis/analyser.h"
#include "dvb/ts/packet.h"
#include "packet_sink.h"
#include "stream_output.h"
#include "tools/capture/stream_watch.h"
#include "tools/stream/pid_filter.h"
#include "tools/stream/stream_map.h"
#include "tools/stream/stream_summary.h"
#include "tools/stream/ts_stats.h"
#include "tune_result.h"

namespace trellhost {
namespace {

constexpr DWORD kPollMs = 100;
constexpr DWORD kLockLookMs = 500;
constexpr size_t kPacket = dvb::ts::kPacketSize;

struct CaptureCommand {
  TuneArgs args;
  Output out;
  std::string path;
  std::optional<uint32_t> limitMs;  // --seconds
  uint64_t packetLimit = 0;          // 0: no --packets
  uint32_t startTimeoutMs = 5000;
  uint32_t stallTimeoutMs = 5000;
  std::vector<uint16_t> pids;
  std::vector<uint16_t> programs;
  bool allPids = false;
  bool analyse = false;
};

// What the capture keeps: the PIDs and programs asked for; a channel named by its name alone
// keeps its own program, as dvbv5-zap records a channel's PIDs.
tools::stream::PidFilter MakeFilter(const CaptureCommand& cmd, const Tuning& t) {
  std::set<uint16_t> pids(cmd.pids.begin(), cmd.pids.end()), programs(cmd.programs.begin(), cmd.programs.end());
  if (pids.empty() && programs.empty() && !cmd.allPids && t.serviceId != 0) programs.insert(t.serviceId);
  return tools::stream::PidFilter(pids, programs);
}

struct Recording {
  Recording(uint32_t stallMs, bool analyse) : watch(stallMs) {
    if (analyse) analyser.emplace();
  }
  tools::stream::TsStats stats;
  tools::stream::StreamMap map;
  tools::capture::StreamWatch watch;
  std::optional<dvb::analysis::Analyser> analyser;  // with --analyse: the packets as written
  std::string stopped;
  bool writeFailed = false;
};

// How a capture shows it is alive: an updating line on a terminal; a plain line every few
// seconds where standard error goes to a file or a scheduler's log; nothing with -q.
enum class Progress { kNone, kUpdating, kLines };

// A terminal's line is rewritten twice a second; a log gets a line every five seconds.
double ProgressEveryMs(Progress p) { return p == Progress::kUpdating ? 500 : 5000; }

void PrintProgress(const Recording& r, double seconds, Progress progress) {
  const double mb = static_cast<double>(r.stats.bytes()) / 1e6;
  common::Print(stderr, progress == Progress::kUpdating ? "\r%10llu packets  %8.2f MB  %6.2f Mbit/s  %llu continuity errors "
                                                  : "capture: %llu packets, %.2f MB, %.2f Mbit/s, %llu continuity errors "
                                                    "after %.0f s\n",
                static_cast<unsigned long long>(r.stats.packets()), mb, seconds > 0 ? mb * 8 / seconds : 0.0,
                static_cast<unsigned long long>(r.stats.continuityErrors()), seconds);
  fflush(stderr);
}

struct RecordPlan {
  uint64_t packetLimit;
  uint32_t limitMs;
  double firstAt;
  Progress progress;
};

// The filter's packets of one chunk, as many as the limit leaves, up to a PAT of another
// transport stream.
void Keep(const std::vector<uint8_t>& chunk, tools::stream::PidFilter& filter, uint64_t packetLimit, double nowMs,
          Recording* r, std::vector<uint8_t>* kept) {
  kept->clear();
  for (size_t i = 0; i + kPacket <= chunk.size(); i += kPacket) {
    if (packetLimit != 0 && r->stats.packets() + kept->size() / kPacket >= packetLimit) break;
    // One map of the whole stream's tables: it names what the kept PIDs are, also those of
    // PIDs left out, and gives the filter the whole PAT and SDT it rebuilds.
    const std::vector<dvb::psi::Table>& completed = r->map.Add(chunk.data() + i);
    if (const std::optional<uint16_t> id = r->map.transportStreamId()) r->watch.TransportStream(nowMs, *id);
    if (r->watch.takenOver()) break;
    filter.Pass(chunk.data() + i, r->map, completed, kept);
  }
  if (packetLimit != 0) kept->resize(std::min<uint64_t>(kept->size(), (packetLimit - r->stats.packets()) * kPacket));
}

// Looks at the card: the lock every half second, and whether another program took it over.
void WatchCard(CardSession& card, double nowMs, double* lastLookMs, tools::capture::StreamWatch* watch) {
  tools::card_use::Holder by;
  if (card.claim().TakenFromUs(&by)) watch->TakenOver(nowMs, tools::card_use::HolderText(by));
  if (nowMs - *lastLookMs < kLockLookMs) return;
  *lastLookMs = nowMs;
  watch->Lock(nowMs, card.host().ReadSignal().locked);
}

// Writes what the filter keeps until the limit, the time, Ctrl+C, the reader's end, the
// stream's end or the card taken over.
void Record(PacketSink& sink, CardSession& card, StreamOutput& output, tools::stream::PidFilter& filter,
            const RecordPlan& plan, Recording* r) {
  std::vector<uint8_t> chunk, kept;
  double lastProgress = NowMs(), lastLook = 0;
  size_t told = 0;
  for (;;) {
    const bool timeUp = plan.limitMs != 0 && NowMs() - plan.firstAt >= plan.limitMs;
    const bool interrupted = Interrupted();
    sink.Take(&chunk);
    const double now = NowMs() - plan.firstAt;
    WatchCard(card, now, &lastLook, &r->watch);
    r->watch.Packets(now, !chunk.empty());
    if (plan.progress != Progress::kNone) {
      for (; told < r->watch.events().size(); ++told) {
        common::Print(stderr, "%s", (plan.progress == Progress::kUpdating ? "\n" : ""));
        common::Puts(tools::capture::EventsText({r->watch.events()[told]}).c_str(), stderr);
      }
    }
    // The packets since the card was taken over may be another transponder's.
    if (r->watch.takenOver()) {
      r->stopped = "taken over";
      break;
    }
    Keep(chunk, filter, plan.packetLimit, now, r, &kept);
    const uint64_t before = output.written();
    const bool wrote = kept.empty() || output.Write(kept.data(), kept.size());
    // Counted as written: a failed write counts the whole packets it took.
    const size_t written = wrote ? kept.size() : static_cast<size_t>(output.written() - before) / kPacket * kPacket;
    for (size_t k = 0; k < written; k += kPacket) r->stats.Add(kept.data() + k);
    if (r->analyser) {
      for (size_t k = 0; k < written; k += kPacket) r->analyser->Add(kept.data() + k);
    }
    if (!wrote) {
      r->stopped = output.readerGone() ? "reader closed" : "write failed";
      r->writeFailed = !output.readerGone();
      break;
    }
    if (plan.progress != Progress::kNone && NowMs() - lastProgress >= ProgressEveryMs(plan.progress)) {
      PrintProgress(*r, (NowMs() - plan.firstAt) / 1000, plan.progress);
      lastProgress = NowMs();
    }
    if (plan.packetLimit != 0 && r->stats.packets() >= plan.packetLimit) {
      r->stopped = "packets";
      break;
    }
    // The PAT has come and lists none of the programs asked for: waiting longer keeps nothing.
    if (filter.NothingToKeep(r->map)) {
      r->stopped = "nothing to keep";
      break;
    }
    if (r->watch.stopped()) {
      r->stopped = "stream stopped";
      break;
    }
    if (interrupted || timeUp) {
      r->stopped = interrupted ? "interrupted" : "seconds";
      break;
    }
    Sleep(kPollMs);
  }
  if (plan.progress == Progress::kUpdating) {
    PrintProgress(*r, (NowMs() - plan.firstAt) / 1000, plan.progress);
    common::Print(stderr, "\n");
  }
}

// A capture cut short (a failed write, the stream stopped, the card taken over): what the user
// has is a file cut back to whole packets, or the bytes the standard output took, which are
// wherever it went. false when the file could not be kept.
bool KeepCutShort(StreamOutput& output, const std::string& why, std::string* line) {
  if (output.toStdout()) {
    const uint64_t cut = output.written() % kPacket;
    *line = why + ": the " + std::to_string(output.written()) +
            " bytes written before it stay where the standard output went" +
            (cut == 0 ? ", ending on a whole packet"
                      : "; the last packet is cut short after " + std::to_string(cut) + " of its 188 bytes");
    return true;
  }
  if (!output.KeepWhatWasWritten()) {
    common::Print(stderr, "trellhost: %s; %s\n", why.c_str(), output.error().c_str());
    return false;
  }
  *line = why + ": kept the " + std::to_string(output.written()) + " bytes written (" +
          std::to_string(output.written() / kPacket) + " whole packets) as " + output.keptAs();
  if (output.keptAs() != output.path()) *line += ", beside the earlier " + output.path() + ", left as it was";
  return true;
}

// What the recording came to, the analysis of its packets finished; cut short, the file is
// not told as written whole.
CaptureResult ResultOf(const CaptureCommand& cmd, Recording& r, const StreamOutput& output, double seconds,
                       bool cutShort) {
  CaptureResult result;
  result.out = cmd.path;
  result.seconds = seconds;
  result.stopped = r.stopped;
  result.stream = tools::stream::SummaryOf(r.stats, r.map, seconds);
  result.events = r.watch.events();
  result.writtenBytes = output.written();
  if (!output.toStdout()) result.keptAs = output.keptAs();
  if (!output.toStdout() && !cutShort) result.written = cmd.path;
  if (r.analyser) {
    r.analyser->Finish();
    result.analysis = r.analyser->Result();
  }
  result.verbose = cmd.out.verbose;
  return result;
}

// The summary, what the stream did and where it is kept; the exit code it comes to: the
// capture's own first, then the analysis's.
int Report(const CaptureCommand& cmd, const Recording& r, const CaptureResult& result, bool toStdout,
           const std::string& keptLine) {
  const bool cutShort = !keptLine.empty();
  if (cmd.out.json) {
    common::Print(cmd.out.results, "%s\n", CaptureJson(result).dump().c_str());
  } else {
    common::Puts(CaptureText(result).c_str(), cmd.out.text);
  }
  if (cutShort && (!toStdout || r.writeFailed)) common::Print(stderr, "trellhost: %s\n", keptLine.c_str());
  if (r.writeFailed) return kExitCutShort;
  if (r.watch.gap()) {
    common::Print(stderr, "trellhost: the recording has a gap or ends early: the stream lines above say where\n");
    return kExitGap;
  }
  if (r.stopped == "interrupted") return kExitInterrupted;
  return result.analysis && !result.analysis->PassesPriority1() ? kExitStreamErrors : kExitOk;
}

int Run(CaptureCommand& cmd) {
  Tuning t;
  if (!ResolveTuning(cmd.args, &t)) return kExitUsage;
  StreamOutput output;
  if (!output.Open(cmd.path)) {
    common::Print(stderr, "trellhost: %s: nothing tuned\n", output.error().c_str());
    return kExitOutput;
  }
  // The stream owns standard output: every word goes to standard error.
  if (output.toStdout()) cmd.out.GiveStdoutToStream();
  const uint64_t packetLimit = cmd.packetLimit;
  // A file is five seconds unless told; the standard output runs until interrupted (as dvbv5-zap -r).
  const uint32_t limitMs = cmd.limitMs            ? *cmd.limitMs
                           : packetLimit != 0     ? 0
                           : output.toStdout()    ? 0
                                                  : 5000;
  tools::stream::PidFilter filter = MakeFilter(cmd, t);

  // The sink outlives the card: closing the card stops the stream before the sink goes.
  PacketSink sink;
  CardSession card;
  const int opened = card.Open("capture", cmd.out.take);
  if (opened != kExitOk) return opened;
  // Taken from the tune on: the plug-in holds the first packets of the new transponder back
  // until the tune returns, and hands them over at once.
  sink.MakeCurrent();
  card.host().ops().SetPacketCallback(&PacketSink::OnPacket);
  const double tunedAt = NowMs();
  const TuneOutcome o = card.Tune(t);
  // The tune's lines in prose also with --json: the capture's summary is the JSON result.
  if (cmd.out.Says(1) || !o.locked) {
    common::Puts(TuneText(MakeTuneResult(t, o), !cmd.out.Says(1)), cmd.out.text);
    fflush(cmd.out.text);
  }
  if (o.interrupted) return kExitInterrupted;
  if (!o.locked) {
    common::Print(stderr, "trellhost: no lock: nothing captured, %s not written\n", cmd.path.c_str());
    return kExitNoLock;
  }
  const uint32_t startMs = cmd.startTimeoutMs;
  while (sink.firstPacketAt() == 0 && !Interrupted() && NowMs() - tunedAt < startMs + o.lockMs) Sleep(10);
  if (Interrupted()) return kExitInterrupted;
  if (sink.firstPacketAt() == 0) {
    common::Print(stderr, "trellhost: locked, but no packet came within %s s: %s not written\n", common::DecimalText(startMs, 3).c_str(),
                  cmd.path.c_str());
    return kExitNoStream;
  }
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  const double firstAt = static_cast<double>(sink.firstPacketAt()) * 1000.0 / static_cast<double>(f.QuadPart);
  Recording r(cmd.stallTimeoutMs, cmd.analyse);
  const Progress progress = !cmd.out.Says(1) ? Progress::kNone
                            : IsTerminal(stderr) ? Progress::kUpdating
                                                 : Progress::kLines;
  Record(sink, card, output, filter, RecordPlan{packetLimit, limitMs, firstAt, progress}, &r);
  card.host().ops().SetPacketCallback(nullptr);
  const double seconds = (NowMs() - firstAt) / 1000;
  for (uint16_t missing : filter.MissingPrograms(r.map)) {
    common::Print(stderr, "trellhost: program %u is not in this transponder's PAT\n", missing);
  }
  if (!r.writeFailed && !filter.KeptSomethingAsked(r.map)) {
    output.Abandon();
    common::Print(stderr, "trellhost: nothing asked for is in this transponder: %s not written\n", cmd.path.c_str());
    return kExitNothingToKeep;
  }
  std::string keptLine;
  const bool cutShort = r.writeFailed || r.watch.stopped() || r.watch.takenOver();
  if (cutShort) {
    const std::string why = r.writeFailed ? output.error() : std::string("the capture ended early");
    if (!KeepCutShort(output, why, &keptLine)) return r.writeFailed ? kExitCutShort : kExitGap;
  } else if (!output.Commit()) {
    common::Print(stderr, "trellhost: %s\n", output.error().c_str());
    return kExitOutput;
  }
  CaptureResult result = ResultOf(cmd, r, output, seconds, cutShort);
  result.firstPacketMs = firstAt - tunedAt;
  result.wrongLengths = sink.wrongLengths();
  return Report(cmd, r, result, output.toStdout(), cutShort ? keptLine : "");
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
              "dvbv5-zap, -t bounds the wait for the lock only; the length is --seconds/--packets.\n"
              "The plug-in hands the host no null packets (PID 0x1FFF): the file holds the rest.\n"
              "A full disk ends the capture keeping what was written, cut back to whole packets: as\n"
              "FILE, or as FILE.part when a FILE was there before, which stays as it was (exit 7). A\n"
              "lock lost and regained, a stream that stops (no packet for --stall-timeout, which ends\n"
              "the capture), the card taken over by another of our tools or retuned by another program\n"
              "(a PAT of another transport stream; both end the capture) are told as they happen, in\n"
              "the summary and its JSON (events), and end with exit code 8.\n"
              "Progress: an updating line on a terminal, else a status line every 5 s; none with -q.\n"
              "--analyse runs analyse's ETR 290 checks on the packets as they are written: their\n"
              "findings end the summary (in JSON under \"analysis\", the object of analyse --json), and\n"
              "first-priority errors give exit code 10 unless the capture has a code of its own.\n"
              "PCR_accuracy_error is not judged: without the null packets the card leaves out, the\n"
              "packets' places do not keep time.\n\n" +
              ExitCodesText("capture"));
  AddTuneOptions(sub, &cmd.args);
  AddOutputOptions(sub, &cmd.out, true);
  sub->add_option("-o,--out", cmd.path, "the .ts file to write, or - for standard output")->type_name("FILE")->required();
  CLI::Option* seconds =
      sub->add_option("--seconds", cmd.limitMs, "capture time from the first packet (file default 5; 0 until Ctrl+C)")
          ->type_name("S")
          ->transform(SecondsUpTo(86400));
  sub->add_option("--packets", cmd.packetLimit, "stop after N packets kept")
      ->type_name("N")
      ->transform(NumberIn(1, 1000000000))
      ->excludes(seconds);
  sub->add_option("--start-timeout", cmd.startTimeoutMs, "seconds to wait for the first packet (default 5)")
      ->type_name("S")
      ->transform(SecondsUpTo(600));
  sub->add_option("--stall-timeout", cmd.stallTimeoutMs,
                  "seconds without a packet after which the stream has stopped and the capture ends (default 5)")
      ->type_name("S")
      ->transform(SecondsUpTo(600));
  CLI::Option* pid = sub->add_option("--pid", cmd.pids, "keep this PID (repeat for more)")->type_name("PID")->transform(NumberIn(0, 0x1FFF));
  CLI::Option* program = sub->add_option("--program", cmd.programs, "keep this program with its PAT, PMT and SDT (repeat)")
                             ->type_name("N")
                             ->transform(NumberIn(1, 0xFFFF));
  sub->add_flag("-P,--all-pids", cmd.allPids, "keep every PID of the transponder")->excludes(pid)->excludes(program);
  sub->add_flag("--analyse", cmd.analyse, "the ETR 290 checks of the packets written, in the summary");
  sub->callback([exitCode] { *exitCode = Run(cmd); });
}

}  // namespace trellhost
