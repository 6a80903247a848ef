// tune: DiSEqC port, tune, and the signal once.
#include <stdio.h>

#include <string>

#include "commands.h"
#include "plugin_host.h"

namespace trellhost {
namespace {

const std::string kUsage = std::string(
    "usage: trellhost tune --freq MHZ --pol H|V --sr KSYM [--lnb LNB] [--port N]\n"
    "Tunes the card and prints lock, quality and strength. Exit 0 locked, 1 no lock.\n") + kTuneOptionsHelp;

}  // namespace

void PrintSignal(const Signal& s) {
  if (s.locked) {
    printf("signal: locked, quality %u, strength %u%%\n", s.quality, s.strengthPercent);
  } else {
    printf("signal: no lock\n");
  }
}

int RunTune(const Args& args) {
  hostcore::ParsedOptions o;
  const int early = ParseOrUsage(args, kTuneOptions, kUsage.c_str(), &o);
  if (early >= 0) return early;
  hostcore::TuneChoice choice;
  if (!ReadTuneChoice(o, &choice)) return kExitUsage;
  PluginHost host;
  const int opened = OpenCard(host);
  if (opened != kExitOk) return opened;
  const bool locked = TuneAndReport(host, choice);
  PrintSignal(host.ReadSignal());
  return locked ? kExitOk : kExitNoLock;
}

}  // namespace trellhost
