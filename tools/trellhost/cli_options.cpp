/*
 * Declares the options shared by the subcommands and turns what was given into a tuning. CLI11
 * writes parsed values straight into the Output and TuneArgs passed in, so those objects must
 * outlive the parse. ResolveTuning then takes one of two ways: a channel name leads through
 * FromChannel and the channel file, anything else through the spelled-out options. Both fill the
 * same Tuning, and a failure is printed before false is returned.
 */
#include "cli_options.h"

#include "common/files.h"
#include "common/program_text.h"
#include "dvb/dvbv5/dvbv5_file.h"
#include "common/number.h"
#include "tools/tuning/channel_choice.h"
#include "tools/tuning/lnb_range.h"

namespace trellhost {

void AddOutputOptions(CLI::App* sub, Output* out, bool json) {
  CLI::Option* quiet = sub->add_flag("-q,--quiet", out->quiet, "results and errors only");
  sub->add_flag("-v,--verbose", out->verbose, "more detail")->excludes(quiet);
  // Every command that opens the card has these options: the one place for the card's claim.
  sub->add_flag("--take", out->take, "use the card even when another of our tools is using it");
  // Commands without a JSON result stop here, so --json is an unknown option to them and their
  // prose stays where it was.
  if (!json) return;
  sub->add_flag("--json", out->json, "results as JSON, one object per line on stdout, prose on stderr");
  // A script reads stdout line by line as JSON: no prose may come between.
  sub->parse_complete_callback([out] {
    // Runs after the subcommand's options are parsed, so it works wherever --json stood on the
    // line. Only the prose stream moves.
    if (out->json) out->text = stderr;
  });
}

const char kTuneOptionsNote[] =
    "Tuning: a channel NAME from the channel file (-c, as dvbv5-zap), or --freq, --pol and --sr.\n"
    "The lock is awaited up to --timeout seconds (as dvbv5-zap -t), polling the signal: the\n"
    "plug-in itself answers 300 ms after the tune, which a slow demodulator does not meet.\n"
    "--port numbers the switch's ports 1-4 as its DiSEqC message does; dvbv5's -S counts from 0\n"
    "(-S 0 is --port 1), and a channel file's SAT_NUMBER is read as dvbv5 writes it.";

void AddTuneOptions(CLI::App* sub, TuneArgs* a) {
  sub->add_option("channel", a->channel, "service name in the channel file")->type_name("NAME");
  sub->add_option("-c,--channels", a->channels, "dvbv5 channel file (default dvb_channel.conf, as dvbv5-scan writes)")->type_name("FILE");
  tools::tuning::TuneOptions& o = a->options;
  // Given in MHz but kept in kHz, the transform doing the conversion: 11778.5 is stored as
  // 11778500.
  sub->add_option("--freq", o.frequencyKHz, "transponder frequency, MHz (e.g. 11778 or 11778.5)")
      ->type_name("MHZ")
      ->transform(tools::cli_words::FrequencyMHz());
  sub->add_option("--pol", o.polarization, "polarization H or V (18 V or 13 V LNB supply); HORIZONTAL, VERTICAL too")
      ->type_name("H|V")
      ->transform(tools::cli_words::PolarizationWord());
  sub->add_option("--sr", o.symbolRateKsps, "symbol rate, ksym/s (e.g. 27500)")
      ->type_name("KSYM")
      ->transform(tools::cli_words::SymbolRateKsps());
  sub->add_option("-l,--lnb,--lnbf", o.lnb,
                  "universal (default; LOF 9750/10600, switch 11700), c-band (5150) or 11250 (11250/14350); "
                  "dvbv5's names or a LOF of these presets too; stands before the channel file's")
      ->type_name("LNB")
      ->transform(tools::cli_words::LnbWord());
  // Excluded together with -S below, because ResolveTuning writes both into the same port field
  // and one would silently replace the other.
  CLI::Option* port =
      sub->add_option("--port", o.port, "DiSEqC committed-switch port, sent before the tune")->type_name("N")->transform(NumberIn(1, 4));
  // dvbv5-zap's satellite number, which counts from 0: -S 0 is port 1.
  sub->add_option("-S,--sat-number", a->satNumber, "dvbv5's satellite number, counted from 0: -S 0 is --port 1")
      ->type_name("N")
      ->transform(NumberIn(0, 3))
      ->excludes(port);
  sub->add_option("-t,--timeout", a->lockTimeoutMs, "seconds to wait for the lock (default 2; 0: the plug-in's answer only)")
      ->type_name("S")
      ->transform(SecondsUpTo(600));
}

// An LNB, port or satellite number alone does not count, as these only qualify a tuning and name
// no transponder.
bool TuneArgs::Given() const {
  return !channel.empty() || options.frequencyKHz || options.polarization || options.symbolRateKsps;
}

namespace {

bool FromChannel(const TuneArgs& a, Tuning* t) {
  std::string text;
  if (!common::ReadWholeFile(a.channels, &text)) {
    common::Print(stderr, "trellhost: cannot read the channel file %s (make one with 'trellhost scan', or give -c FILE)\n",
                  a.channels.c_str());
    return false;
  }
  const dvb::dvbv5::TuningFile file = dvb::dvbv5::ParseTuningFile(text);
  // FindChannel fills error when it returns null; the text is held back until the file's own
  // faults have been printed.
  std::string error;
  // The entry is used to the end of the function, so file has to stay alive as long as e does.
  const dvb::dvbv5::TuningEntry* e = tools::tuning::FindChannel(file.entries, a.channel, &error);
  // One bad entry spoils only itself: the one asked for tunes, and the others are named.
  for (const dvb::dvbv5::EntryFault& f : file.faults) {
    // With the channel found, a fault elsewhere in the file is only a warning; without it, the
    // fault may be the reason and is printed plainly.
    common::Print(stderr, "trellhost: %s%s line %d: %s%s\n", e ? "warning: " : "", a.channels.c_str(), f.fault.line,
                  f.fault.text.c_str(), f.entry.empty() ? "" : (" (entry [" + f.entry + "] left out)").c_str());
  }
  if (!e) {
    // When no entry could be read, the faults just printed already explain the failure, and "not
    // found" would only hide them.
    if (file.entries.empty() && !file.faults.empty()) return false;
    common::Print(stderr, "trellhost: %s: %s\n", a.channels.c_str(), error.c_str());
    return false;
  }
  // An empty string means success here and in the LNB check below.
  error = tools::tuning::ChoiceFromEntry(*e, &t->choice);
  if (!error.empty()) {
    common::Print(stderr, "trellhost: %s: %s\n", a.channels.c_str(), error.c_str());
    return false;
  }
  t->channelName = e->name;
  t->serviceId = static_cast<uint16_t>(e->serviceId);
  // The command line's LNB and port stand before the file's.
  if (a.options.lnb) t->choice.lnb = *a.options.lnb;
  if (a.options.port) t->choice.port = *a.options.port;
  // Must follow the overrides above: whether a frequency is in range depends on the LNB in use,
  // which --lnb may have replaced. The label leads the message back to the entry's line in the
  // file.
  error = tools::tuning::OutsideLnb(t->choice.frequencyKHz, t->choice.lnb, tools::tuning::FrequencyUnit::kKHz,
                               "[" + e->name + "] line " + std::to_string(e->line) + ": FREQUENCY " +
                                   std::to_string(e->frequencyKHz) + " kHz");
  if (!error.empty()) {
    common::Print(stderr, "trellhost: %s: %s\n", a.channels.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

// Works on a copy so that the satellite number can be folded into the port without altering the
// caller's arguments.
bool ResolveTuning(const TuneArgs& given, Tuning* t) {
  TuneArgs a = given;
  // Shifts from counting at 0 to counting at 1, so -S 2 becomes port 3. It is done before the ways
  // part, so it holds for a channel and for spelled-out options alike.
  if (a.satNumber) a.options.port = *a.satNumber + 1;
  t->lockTimeoutMs = a.lockTimeoutMs;
  const tools::tuning::TuneOptions& o = a.options;
  // LNB and port are left out on purpose: they may go with a channel name, whereas these three
  // would contradict it.
  const bool spelled = o.frequencyKHz || o.polarization || o.symbolRateKsps;
  if (!a.channel.empty()) {
    if (spelled) {
      common::Print(stderr, "trellhost: give a channel name or --freq/--pol/--sr, not both\n");
      return false;
    }
    return FromChannel(a, t);
  }
  const std::string error = tools::tuning::ChoiceFromOptions(o, &t->choice);
  if (error.empty()) return true;
  // The hint about channel names is added only when no part of a transponder was given.
  common::Print(stderr, "trellhost: %s%s\n", error.c_str(),
                spelled ? "" : " (or a channel NAME from the channel file; see --help)");
  return false;
}

}  // namespace trellhost
