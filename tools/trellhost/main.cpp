// trellhost: a command-line DVB host for Kavelo_Trell.dll. It loads the plug-in the way a host
// application does, so it runs the same on a real card and on the simulated one.
#include <stdio.h>
#include <string.h>

#include "commands.h"
#include "core/version_text.h"

namespace {

const char kUsage[] =
    "usage: trellhost COMMAND [OPTIONS]   (trellhost COMMAND --help for its options)\n"
    "  info      identification and capabilities of the plug-in and card\n"
    "  tune      DiSEqC port and tune; prints lock, quality and strength\n"
    "  signal    signal status, once or --watch\n"
    "  capture   tune and write the transport stream to a .ts file\n"
    "  keys      print the host command of each remote-control key\n"
    "exit codes: 0 ok, 1 no lock, 2 bad command line, 3 plug-in or card failed, 4 no stream\n";

struct Command {
  const char* name;
  int (*run)(const trellhost::Args& args);
};

const Command kCommands[] = {
    {"info", &trellhost::RunInfo},       {"tune", &trellhost::RunTune}, {"signal", &trellhost::RunSignal},
    {"capture", &trellhost::RunCapture}, {"keys", &trellhost::RunKeys},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--version") == 0) return hostcore::PrintVersion("trellhost");
  if (argc < 2 || strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "help") == 0) {
    fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? trellhost::kExitUsage : trellhost::kExitOk;
  }
  const trellhost::Args args(argv + 2, argv + argc);
  for (const Command& c : kCommands) {
    if (strcmp(argv[1], c.name) == 0) return c.run(args);
  }
  fprintf(stderr, "trellhost: unknown command '%s'\n%s", argv[1], kUsage);
  return trellhost::kExitUsage;
}
