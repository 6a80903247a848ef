// tune: DiSEqC port, tune, the lock awaited, and the signal once.
#include "card_session.h"
#include "cli_options.h"
#include "commands.h"
#include "common/program_text.h"
#include "tune_result.h"

namespace trellhost {
namespace {

struct TuneCommand {
  TuneArgs args;
  Output out;
};

// Every failure before the tune returns its own code at once, so a bad command line ends with
// kExitUsage before a card session exists.
int Run(TuneCommand& cmd) {
  Tuning tuning;
  if (!ResolveTuning(cmd.args, &tuning)) return kExitUsage;
  CardSession card;
  const int opened = card.Open("tune", cmd.out.take);
  if (opened != kExitOk) return opened;
  const TuneResult r = MakeTuneResult(tuning, card.Tune(tuning));
  if (cmd.out.json) {
    common::Print(stdout, "%s\n", TuneJson(r).dump().c_str());
  } else {
    // With -q Says(1) is false, so TuneText's second argument turns true.
    common::Puts(TuneText(r, !cmd.out.Says(1)), cmd.out.text);
    fflush(cmd.out.text);
  }
  // Tested before the lock, so Ctrl+C gives 130 even when the outcome also says locked.
  if (r.outcome.interrupted) return kExitInterrupted;
  return r.outcome.locked ? kExitOk : kExitNoLock;
}

}  // namespace

void AddTune(CLI::App& app, int* exitCode) {
  // Static because the options and the callback refer to it after AddTune has returned.
  static TuneCommand cmd;
  CLI::App* sub = app.add_subcommand("tune", "DiSEqC port and tune; prints what the card does, lock and signal");
  sub->footer(std::string(kTuneOptionsNote) + "\n\n" + ExitCodesText("tune"));
  AddTuneOptions(sub, &cmd.args);
  AddOutputOptions(sub, &cmd.out, true);
  sub->callback([exitCode] { *exitCode = Run(cmd); });
}

}  // namespace trellhost
