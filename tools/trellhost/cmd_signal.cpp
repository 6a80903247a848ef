// signal: lock, quality and a strength bar, once or live.
#include <stdio.h>

#include <string>

#include "commands.h"
#include "console.h"
#include "plugin_host.h"

namespace trellhost {

namespace {

const std::string kUsage = std::string(
    "usage: trellhost signal [TUNING] [--watch] [--count N] [--interval MS]\n"
    "Prints the signal; with tuning options it tunes first. --watch keeps a live line until\n"
    "Ctrl+C (or --count readings).\n") + kTuneOptionsHelp +
    "  --watch           keep reading\n"
    "  --count N         stop after N readings\n"
    "  --interval MS     time between readings (default 500)\n";

constexpr int kBarWidth = 30;

std::string Line(const Signal& s) {
  char text[128];
  const int filled = s.strengthPercent * kBarWidth / 100;
  snprintf(text, sizeof text, "%-7s quality %3u  strength %3u%% [%s%s]", s.locked ? "locked" : "no lock",
           s.quality, s.strengthPercent, std::string(filled, '#').c_str(),
           std::string(kBarWidth - filled, '.').c_str());
  return text;
}

}  // namespace

int RunSignal(const Args& args) {
  hostcore::ParsedOptions o;
  const int early =
      ParseOrUsage(args, WithTuneOptions({{"watch", false}, {"count", true}, {"interval", true}}), kUsage.c_str(), &o);
  if (early >= 0) return early;
  unsigned long count = o.Has("watch") ? 0 : 1;
  unsigned long interval = 500;
  if ((o.Has("count") && !hostcore::ParseUnsigned(o.Get("count"), 1, 1000000, &count)) ||
      (o.Has("interval") && !hostcore::ParseUnsigned(o.Get("interval"), 10, 60000, &interval))) {
    fprintf(stderr, "trellhost: --count wants 1 or more, --interval 10 to 60000 ms\n");
    return kExitUsage;
  }
  const bool tuneFirst = o.Has("freq") || o.Has("pol") || o.Has("sr");
  hostcore::TuneChoice choice;
  if (tuneFirst && !ReadTuneChoice(o, &choice)) return kExitUsage;
  PluginHost host;
  const int opened = OpenCard(host);
  if (opened != kExitOk) return opened;
  if (tuneFirst) TuneAndReport(host, choice);
  if (!o.Has("watch")) {
    const Signal s = host.ReadSignal();
    PrintSignal(s);
    return s.locked ? kExitOk : kExitNoLock;
  }
  CatchInterrupt();
  const bool live = IsTerminal(stdout);
  bool lastLocked = false;
  for (unsigned long n = 0; (count == 0 || n < count) && !Interrupted(); ++n) {
    if (n > 0) Sleep(interval);
    const Signal s = host.ReadSignal();
    lastLocked = s.locked;
    // A terminal gets one line rewritten in place; a pipe or file one line per reading.
    printf(live ? "\r%s" : "%s\n", Line(s).c_str());
    fflush(stdout);
  }
  if (live) printf("\n");
  return lastLocked ? kExitOk : kExitNoLock;
}

}  // namespace trellhost
