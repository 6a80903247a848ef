// What the tuning subcommands share: their options, opening the card, the DiSEqC message and
// the tune itself.
#include <stdio.h>

#include "commands.h"
#include "plugin_host.h"

namespace trellhost {

// Each of these takes a value, unlike the help flag that ParseOrUsage adds.
const std::vector<hostcore::OptionRule> kTuneOptions = {
    {"freq", true}, {"pol", true}, {"sr", true}, {"lnb", true}, {"port", true}};

const char kTuneOptionsHelp[] =
    "  --freq MHZ        transponder frequency in MHz (e.g. 11778)\n"
    "  --pol H|V         polarization\n"
    "  --sr KSYM         symbol rate in ksym/s (e.g. 27500)\n"
    "  --lnb LNB         universal (default), c-band, 11250, or the LOF in MHz\n"
    "  --port N          DiSEqC committed-switch port 1-4, sent before the tune\n";

std::vector<hostcore::OptionRule> WithTuneOptions(std::vector<hostcore::OptionRule> own) {
  own.insert(own.end(), kTuneOptions.begin(), kTuneOptions.end());
  return own;
}

// The five values are parsed together; an empty error string means success, and otherwise the
// message goes to stderr and the caller gets false.
bool ReadTuneChoice(const hostcore::ParsedOptions& o, hostcore::TuneChoice* choice) {
  const std::string error = hostcore::ParseTuneChoice(o.Get("freq"), o.Get("pol"), o.Get("sr"), o.Get("lnb"),
                                                      o.Get("port"), choice);
  if (error.empty()) return true;
  fprintf(stderr, "trellhost: %s\n", error.c_str());
  return false;
}

// Returns -1 when the command should go on; any other value is the exit code to end with. kExitOk
// cannot mean "go on", as it already stands for help having been printed.
int ParseOrUsage(const Args& args, const std::vector<hostcore::OptionRule>& rules, const char* usage,
                 hostcore::ParsedOptions* parsed) {
  std::vector<hostcore::OptionRule> all = rules;
  all.push_back({"help", false});
  *parsed = hostcore::ParseOptions(args, all);
  // Help is looked at before stray arguments, so "--help extra" still prints the usage to stdout
  // and succeeds, while a parse error wins over help.
  if (parsed->ok && parsed->Has("help")) {
    fputs(usage, stdout);
    return kExitOk;
  }
  if (!parsed->ok || !parsed->positional.empty()) {
    const std::string what = parsed->ok ? "unexpected argument '" + parsed->positional[0] + "'" : parsed->error;
    fprintf(stderr, "trellhost: %s\n%s", what.c_str(), usage);
    return kExitUsage;
  }
  return -1;
}

int OpenCard(PluginHost& host) {
  // Open is tried only once Load has succeeded, and one message serves both failures.
  if (!host.Load() || !host.Open()) {
    fprintf(stderr, "trellhost: %s\n", host.error().c_str());
    return kExitDevice;
  }
  return kExitOk;
}

bool TuneAndReport(PluginHost& host, const hostcore::TuneChoice& c) {
  // Port 0 means no switch message. The message goes out before the tune, and a refused one is
  // reported but does not stop it: the return value tells of the lock alone.
  if (c.port != 0) {
    uint8_t message[hostcore::kDiseqcMessageSize];
    hostcore::BuildCommittedSwitch(c, message);
    const int32_t status = host.ops().SendDiseqc(message, 0);
    printf("diseqc: port %d (E0 10 38 %02X): %s\n", c.port, message[8],
           status == 0 ? "sent" : "refused");
  }
  uint8_t request[hostcore::kTuneRequestSize];
  hostcore::BuildTuneRequest(c, request);
  const bool locked = host.ops().Tune(request, 0) == 0;
  printf("tune: %u.%03u MHz %c %u ksym/s, LNB %s (LOF %u MHz): %s\n", c.frequencyKHz / 1000,
         c.frequencyKHz % 1000, c.horizontal ? 'H' : 'V', c.symbolRate / 1000, c.lnbName.c_str(),
         c.lofKHz / 1000, locked ? "locked" : "no lock");
  // Redirected output is buffered, so the flush brings these lines out before the caller goes on.
  fflush(stdout);
  return locked;
}

}  // namespace trellhost
