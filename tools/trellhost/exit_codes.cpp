// The exit codes of every command in one table: each command's help lists those it returns,
// the main help all of them.
#include <stdio.h>

#include <string>

#include "commands.h"

namespace trellhost {
namespace {

struct ExitCodeRow {
  int code;
  const char* meaning;
  const char* commands;  // the commands that return it, space-separated
};

// Rows print in this order, so they stay in ascending code. A new code needs a row here as well as
// its enumerator, or no help text lists it. The names must match the words passed to
// ExitCodesText, with spaces between them.
constexpr ExitCodeRow kExitCodeTable[] = {
    {kExitOk, "ok", "info tune signal capture scan keys analyse"},
    {kExitNoLock, "no lock within the lock timeout (scan: no transponder locked)", "tune signal capture scan"},
    {kExitUsage, "bad command line, or a channel or scan file that cannot be read",
     "info tune signal capture scan keys analyse"},
    {kExitDevice, "the plug-in did not load or the card did not open", "info tune signal capture scan keys"},
    {kExitNoStream, "locked, but no packet came (nothing written)", "capture"},
    {kExitOutput, "the output file cannot be written (found before the card is opened)", "capture scan analyse"},
    {kExitNothingToKeep, "none of the programs and PIDs asked for is in the transponder (nothing written)", "capture"},
    {kExitCutShort, "writing the stream failed midway (a full disk): what was written is kept, whole packets",
     "capture"},
    {kExitGap, "the stream has a gap: the lock was lost, the stream stopped, or another program took the card",
     "capture"},
    {kExitInUse, "another of our tools is using the card, or took it over (--take takes it)",
     "info tune signal capture scan keys"},
    {kExitStreamErrors, "the stream has first-priority ETR 290 errors", "analyse"},
    {kExitInterrupted, "ended by Ctrl+C (a capture or a scan keeps what came until then)", "tune signal capture scan keys"},
};

// The spaces around both sides make only whole words match: "can" is not found in " tune signal
// capture scan ", while " scan " is, even as the last word.
bool Returns(const ExitCodeRow& row, const std::string& command) {
  const std::string words = std::string(" ") + row.commands + " ";
  return command.empty() || words.find(" " + command + " ") != std::string::npos;
}

}  // namespace

std::string ExitCodesText(const std::string& command) {
  std::string text = "Exit codes:\n";
  for (const ExitCodeRow& row : kExitCodeTable) {
    if (!Returns(row, command)) continue;
    char line[160];
    // The code is padded to four places so the meanings line up under 0 and 130 alike. The layout
    // takes 8 characters, which leaves 151 for a meaning; a longer one would lose its end and its
    // newline.
    snprintf(line, sizeof line, "  %-4d %s\n", row.code, row.meaning);
    text += line;
  }
  // Drops the last newline, or the heading's own when no row matches, so the text is never empty
  // here.
  text.pop_back();
  return text;
}

}  // namespace trellhost
