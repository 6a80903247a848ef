// signal: tune, then lock, quality and a strength bar, once or live.
#include "card_session.h"
#include "cli_options.h"
#include "commands.h"
#include "common/program_text.h"
#include "console.h"
#include "signal_text.h"
#include "tune_result.h"

namespace trellhost {
namespace {

struct SignalCommand {
  TuneArgs args;
  Output out;
  bool watch = false;
  uint64_t count = 0;  // 0: until Ctrl+C
  std::optional<uint32_t> intervalMs;  // 500 when not given
};

void PrintReading(const SignalCommand& cmd, const Signal& s, double sinceMs, bool live) {
  if (cmd.out.json) {
    nlohmann::json j = SignalJson(s);
    j["time"] = UtcTimeStamp();
    j["elapsed_ms"] = static_cast<uint64_t>(sinceMs);
    common::Print(stdout, "%s\n", j.dump().c_str());
  } else {
    // A terminal gets one line rewritten in place; a pipe or file one line per reading.
    common::Print(stdout, live ? "\r%s" : "%s\n", SignalLine(s).c_str());
  }
  fflush(stdout);
}

int Watch(SignalCommand& cmd, CardSession& card) {
  const uint64_t count = cmd.count;
  const DWORD interval = cmd.intervalMs.value_or(500);
  const bool live = !cmd.out.json && IsTerminal(stdout);
  const double start = NowMs();
  bool lastLocked = false;
  tools::card_use::Holder taker;
  for (uint64_t n = 0; (count == 0 || n < count) && !Interrupted(); ++n) {
    if (n > 0) Sleep(interval);
    // Another program tuned the card since: the readings would be of its transponder.
    if (card.claim().TakenFromUs(&taker)) {
      if (live) common::Print(stdout, "\n");
      common::Print(stderr, "trellhost: the card was taken over by %s: the watch stops\n",
                    tools::card_use::HolderText(taker).c_str());
      return kExitInUse;
    }
    const Signal s = card.host().ReadSignal();
    lastLocked = s.locked;
    PrintReading(cmd, s, NowMs() - start, live);
  }
  if (live) common::Print(stdout, "\n");
  // Ctrl+C ends a run with 130 however it was meant to end, as a shell reports SIGINT.
  if (Interrupted()) return kExitInterrupted;
  return lastLocked ? kExitOk : kExitNoLock;
}

int Run(SignalCommand& cmd) {
  if (!cmd.args.Given()) {
    // A card opened afresh is tuned nowhere: its signal would always read "no lock".
    common::Print(stderr,
                  "trellhost: signal needs a transponder to tune: each run opens the card afresh, untuned\n"
                  "  e.g. trellhost signal --freq 11778 --pol V --sr 27500 --watch, or a channel NAME\n");
    return kExitUsage;
  }
  Tuning t;
  if (!ResolveTuning(cmd.args, &t)) return kExitUsage;
  CardSession card;
  const int opened = card.Open("signal", cmd.out.take);
  if (opened != kExitOk) return opened;
  const TuneOutcome o = card.Tune(t);
  if (cmd.out.json) {
    common::Print(stdout, "%s\n", TuneJson(MakeTuneResult(t, o)).dump().c_str());
  } else if (cmd.out.Says(1)) {
    common::Puts(TuneText(MakeTuneResult(t, o)), cmd.out.text);
    fflush(cmd.out.text);
  }
  if (o.interrupted) return kExitInterrupted;
  if (!cmd.watch) {
    if (!cmd.out.Says(1) && !cmd.out.json) PrintSignal(stdout, o.signal);
    return o.locked ? kExitOk : kExitNoLock;
  }
  return Watch(cmd, card);
}

}  // namespace

void AddSignal(CLI::App& app, int* exitCode) {
  static SignalCommand cmd;
  CLI::App* sub = app.add_subcommand("signal", "tune, then the signal once or --watch it live");
  sub->footer(std::string(kTuneOptionsNote) +
              "\n--watch prints a reading every --interval ms until Ctrl+C or --count readings; with\n"
              "--json one object per reading with its time stamp; a watch's exit code is that of its\n"
              "last reading (0 locked).\n\n" +
              ExitCodesText("signal"));
  AddTuneOptions(sub, &cmd.args);
  AddOutputOptions(sub, &cmd.out, true);
  CLI::Option* watch = sub->add_flag("-w,--watch", cmd.watch, "keep reading");
  sub->add_option("--count", cmd.count, "stop after N readings")->type_name("N")->transform(NumberIn(1, 1000000))->needs(watch);
  sub->add_option("--interval", cmd.intervalMs, "ms between readings (default 500)")
      ->type_name("MS")
      ->transform(NumberIn(10, 60000, "ms"))
      ->needs(watch);
  sub->callback([exitCode] { *exitCode = Run(cmd); });
}

}  // namespace trellhost
