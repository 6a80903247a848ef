#pragma once
// The subcommands of trellhost and what they share.
#include <string>
#include <vector>

#include "core/options.h"
#include "core/tune_choice.h"

namespace trellhost {

class PluginHost;
struct Signal;

// Exit codes, the same for every subcommand.
enum ExitCode {
  kExitOk = 0,
  kExitNoLock = 1,     // the tuner did not lock
  kExitUsage = 2,      // bad command line
  kExitDevice = 3,     // the plug-in did not load or the card did not open
  kExitNoStream = 4,   // locked, but no packets came, or the file could not be written
};

using Args = std::vector<std::string>;

int RunInfo(const Args& args);
int RunTune(const Args& args);
int RunSignal(const Args& args);
int RunCapture(const Args& args);
int RunKeys(const Args& args);

// The tuning options every tuning subcommand takes.
extern const std::vector<hostcore::OptionRule> kTuneOptions;
extern const char kTuneOptionsHelp[];
// Options plus the tuning ones.
std::vector<hostcore::OptionRule> WithTuneOptions(std::vector<hostcore::OptionRule> own);
// Reads the tuning options; prints the error and returns false when they are wrong.
bool ReadTuneChoice(const hostcore::ParsedOptions& options, hostcore::TuneChoice* choice);
// Parses, and on error or --help prints usage; returns -1 to go on, or an exit code.
int ParseOrUsage(const Args& args, const std::vector<hostcore::OptionRule>& rules, const char* usage,
                 hostcore::ParsedOptions* parsed);

// Loads the plug-in and opens the card, printing why not; kExitOk or kExitDevice.
int OpenCard(PluginHost& host);
void PrintSignal(const Signal& signal);
// Sends the DiSEqC port (when chosen) and tunes; prints what happened. True when locked.
bool TuneAndReport(PluginHost& host, const hostcore::TuneChoice& choice);

}  // namespace trellhost
