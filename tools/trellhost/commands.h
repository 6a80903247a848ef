#pragma once
// The subcommands of trellhost and what they share: exit codes, output options, the tuning
// options and the card session.
#include <stdio.h>

#include <string>

namespace CLI {
class App;
}

namespace trellhost {

// Exit codes, the same for every subcommand.
enum ExitCode {
  kExitOk = 0,
  kExitNoLock = 1,        // the tuner did not lock within the lock timeout
  kExitUsage = 2,         // bad command line, or a channel or scan file that cannot be read
  kExitDevice = 3,        // the plug-in did not load or the card did not open
  kExitNoStream = 4,      // locked, but no packets came
  kExitOutput = 5,        // an output file cannot be written; found before the card is touched
  kExitNothingToKeep = 6, // a capture's programs and PIDs are none of them in the transponder
  kExitCutShort = 7,      // writing the stream failed midway (a full disk): what was written is kept
  kExitGap = 8,           // the stream has a gap: the lock lost, the stream stopped, the card retuned
  kExitInUse = 9,         // another of our tools is using the card, or took it over
  kExitStreamErrors = 10, // analyse, capture --analyse: the stream has first-priority ETR 290 errors
  kExitInterrupted = 130, // Ctrl+C, as a shell reports a program ended by SIGINT
};

// The exit codes a command returns (all of them for ""), one a line, for its help.
std::string ExitCodesText(const std::string& command);

// How much a subcommand says, and where: --json makes every result one JSON object per line;
// -q keeps only results and errors, -v adds detail. Results go to stdout and prose with them;
// with --json stdout holds the JSON lines alone and prose goes to stderr. When stdout carries
// the stream, both go to stderr.
struct Output {
  bool json = false;
  bool quiet = false;
  bool verbose = false;
  bool take = false;       // --take: use the card even when another of our tools is using it
  FILE* text = stdout;     // prose: progress, detail, what the card does
  FILE* results = stdout;  // the results: JSON lines, or the result lines of prose
  // The standard output is the stream's: nothing else may go there.
  void GiveStdoutToStream() { text = results = stderr; }
  // Whether a line of this weight is said: results always, progress unless -q, detail with -v.
  bool Says(int weight) const { return weight == 0 || (weight == 1 && !quiet) || (weight == 2 && verbose); }
};

// Each subcommand adds itself to the app; its callback sets *exitCode.
void AddInfo(CLI::App& app, int* exitCode);
void AddTune(CLI::App& app, int* exitCode);
void AddSignal(CLI::App& app, int* exitCode);
void AddCapture(CLI::App& app, int* exitCode);
void AddScan(CLI::App& app, int* exitCode);
void AddKeys(CLI::App& app, int* exitCode);
void AddAnalyse(CLI::App& app, int* exitCode);

}  // namespace trellhost
