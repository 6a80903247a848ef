// keys: each remote-control key's host command as it arrives at our window.
#include <stdio.h>

#include "commands.h"
#include "console.h"
#include "plugin_host.h"

namespace trellhost {
namespace {

const char kUsage[] =
    "usage: trellhost keys [--count N] [--seconds S]\n"
    "Opens the card and prints the host command of every remote-control key, until Ctrl+C,\n"
    "N keys, or S seconds.\n";

}  // namespace

int RunKeys(const Args& args) {
  hostcore::ParsedOptions o;
  const int early = ParseOrUsage(args, {{"count", true}, {"seconds", true}}, kUsage, &o);
  if (early >= 0) return early;
  unsigned long count = 0;
  unsigned long seconds = 0;
  if ((o.Has("count") && !hostcore::ParseUnsigned(o.Get("count"), 1, 1000000, &count)) ||
      (o.Has("seconds") && !hostcore::ParseUnsigned(o.Get("seconds"), 1, 86400, &seconds))) {
    fprintf(stderr, "trellhost: --count and --seconds want a whole number, 1 or more\n");
    return kExitUsage;
  }
  PluginHost host;
  const int opened = OpenCard(host);
  if (opened != kExitOk) return opened;
  CatchInterrupt();
  printf("keys: waiting for remote-control keys (Ctrl+C to stop)\n");
  fflush(stdout);
  const DWORD start = GetTickCount();
  unsigned long received = 0;
  while (!Interrupted() && (count == 0 || received < count)) {
    if (seconds != 0 && GetTickCount() - start >= seconds * 1000) break;
    uint32_t command = 0;
    if (!host.keys().WaitCommand(100, &command)) continue;
    ++received;
    printf("key: host command %u\n", command);
    fflush(stdout);
  }
  printf("keys: %lu received\n", received);
  return kExitOk;
}

}  // namespace trellhost
