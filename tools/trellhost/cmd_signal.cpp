// signal: tune, then lock, quality and a strength bar, once or live: on a terminal a meter for
// aligning a dish, redrawn in place, with the peak held and an optional tone.
#include <memory>
#include <optional>

#include "card_session.h"
#include "cli_options.h"
#include "commands.h"
#include "common/program_text.h"
#include "console.h"
#include "signal_result.h"
#include "signal_text.h"
#include "tone.h"
#include "tools/tuning/signal_meter.h"
#include "tune_result.h"

namespace trellhost {
namespace {

// A terminal's meter is redrawn several times a second, as a finder's needle moves; lines
// to a pipe or file come slower.
constexpr DWORD kMeterIntervalMs = 200;
constexpr DWORD kLineIntervalMs = 500;

struct SignalCommand {
  TuneArgs args;
  Output out;
  bool watch = false;
  bool tone = false;
  uint64_t count = 0;                  // 0: until Ctrl+C
  std::optional<uint32_t> intervalMs;  // kMeterIntervalMs on a terminal when not given, else kLineIntervalMs
};

// How a watch shows its readings: the meter redrawn in place on a terminal, else a line or a
// JSON object each.
struct WatchForm {
  bool meter = false;
  int columns = kConsoleColumns;
  bool colour = false;
};

// For -v: what the console gave the meter (its width and colours differ from one to another).
std::string FormText(const WatchForm& form) {
  if (!form.meter) return "a line each";
  return "a meter " + std::to_string(form.columns) + " columns wide, " + (form.colour ? "in colour" : "plain");
}

void Show(const SignalCommand& cmd, const WatchForm& form, const SignalReading& r) {
  if (cmd.out.json) {
    common::Print(stdout, "%s\n", SignalReadingJson(r).dump().c_str());
  } else if (form.meter) {
    common::Print(stdout, "\r%s", SignalReadingMeter(r, form.columns, form.colour).c_str());
  } else {
    common::Print(stdout, "%s\n", SignalReadingText(r).c_str());
  }
  fflush(stdout);
}

// The tone follows each reading; -v tells each change of pitch where no meter is drawn, a
// line between its redraws would scroll it.
void Sound(const SignalCommand& cmd, const WatchForm& form, const SignalReading& r, Tone& tone,
           std::optional<unsigned>* lastHz) {
  const unsigned hz = tools::tuning::TonePitchHz(r.signal.locked, r.signal.strengthPercent);
  tone.Follow(hz);
  if (*lastHz == hz) return;
  *lastHz = hz;
  if (form.meter || !cmd.out.Says(2)) return;
  if (hz == 0) {
    common::Print(cmd.out.text, "tone: silent (no lock)\n");
  } else {
    common::Print(cmd.out.text, "tone: %u Hz\n", hz);
  }
}

DWORD IntervalOf(const SignalCommand& cmd, const WatchForm& form) {
  return cmd.intervalMs.value_or(form.meter ? kMeterIntervalMs : kLineIntervalMs);
}

SignalReading Read(CardSession& card, tools::tuning::PeakHold& peak, double startMs) {
  SignalReading r;
  r.signal = card.host().ReadSignal();
  const double now = NowMs();
  r.elapsedMs = static_cast<uint64_t>(now - startMs);
  r.time = UtcTimeStamp();
  r.peakPercent = peak.Update(r.signal.strengthPercent, static_cast<uint64_t>(now));
  return r;
}

int Watch(SignalCommand& cmd, CardSession& card) {
  const uint64_t count = cmd.count;
  WatchForm form;
  form.meter = !cmd.out.json && IsTerminal(stdout);
  const ConsoleColour colour(form.meter);
  form.colour = colour.on();
  if (form.meter) form.columns = ConsoleColumns();
  const DWORD interval = IntervalOf(cmd, form);
  if (cmd.out.Says(2)) common::Print(cmd.out.text, "watch: a reading every %lu ms, %s\n",
                                     static_cast<unsigned long>(interval), FormText(form).c_str());
  std::unique_ptr<Tone> tone = cmd.tone ? std::make_unique<Tone>() : nullptr;
  std::optional<unsigned> lastHz;
  tools::tuning::PeakHold peak;
  const double start = NowMs();
  bool lastLocked = false;
  tools::card_use::Holder taker;
  for (uint64_t n = 0; (count == 0 || n < count) && !Interrupted(); ++n) {
    if (n > 0) Sleep(interval);
    // Another program tuned the card since: the readings would be of its transponder.
    if (card.claim().TakenFromUs(&taker)) {
      if (form.meter) common::Print(stdout, "\n");
      common::Print(stderr, "trellhost: the card was taken over by %s: the watch stops\n",
                    tools::card_use::HolderText(taker).c_str());
      return kExitInUse;
    }
    const SignalReading r = Read(card, peak, start);
    lastLocked = r.signal.locked;
    Show(cmd, form, r);
    if (tone) Sound(cmd, form, r, *tone, &lastHz);
  }
  if (form.meter) common::Print(stdout, "\n");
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

// The watch in the help, its numbers the meter's own.
std::string WatchNote() {
  using tools::tuning::PeakHold;
  return "--watch prints a reading every --interval ms until Ctrl+C or --count readings; with\n"
         "--json one object per reading with its time stamp; a watch's exit code is that of its\n"
         "last reading (0 locked). On a terminal the watch is a meter for aligning a dish, one\n"
         "line redrawn in place every " + std::to_string(kMeterIntervalMs) +
         " ms: LOCK or NO LOCK (in colour where the console takes\n"
         "it), quality, a bar as wide as the window and the peak's mark '|', held " +
         std::to_string(PeakHold::kHoldMs / 1000) + " s at the\n"
         "strongest reading, then sinking " + std::to_string(PeakHold::kSinkPercentPerS) +
         " points a second toward the present one. --tone\n"
         "beeps a pitch that rises with the strength (" + std::to_string(tools::tuning::kToneLowHz) + " to " +
         std::to_string(tools::tuning::kToneHighHz) + " Hz), silent without lock;\n"
         "with -v a line for each change of pitch where the output is no terminal.";
}

}  // namespace

void AddSignal(CLI::App& app, int* exitCode) {
  static SignalCommand cmd;
  CLI::App* sub = app.add_subcommand("signal", "tune, then the signal once or --watch it live");
  sub->footer(std::string(kTuneOptionsNote) + "\n" + WatchNote() + "\n\n" + ExitCodesText("signal"));
  AddTuneOptions(sub, &cmd.args);
  AddOutputOptions(sub, &cmd.out, true);
  CLI::Option* watch = sub->add_flag("-w,--watch", cmd.watch, "keep reading");
  sub->add_option("--count", cmd.count, "stop after N readings")->type_name("N")->transform(NumberIn(1, 1000000))->needs(watch);
  sub->add_option("--interval", cmd.intervalMs, "ms between readings (default 200 on a terminal, else 500)")
      ->type_name("MS")
      ->transform(NumberIn(10, 60000, "ms"))
      ->needs(watch);
  sub->add_flag("--tone", cmd.tone, "beep a pitch that follows the strength, as a dish finder")->needs(watch);
  sub->callback([exitCode] { *exitCode = Run(cmd); });
}

}  // namespace trellhost
