// trellhost: a command-line DVB host for Kavelo_Trell.dll. It loads the plug-in the way a host
// application does, so it runs the same on a real card and on the simulated one.
#include <CLI/CLI.hpp>

#include <stdio.h>
#include <string.h>

#include "commands.h"
#include "core/version_text.h"

namespace {

const char kExitCodes[] =
    "Exit codes: 0 ok, 1 no lock, 2 bad command line or unreadable channel/scan file,\n"
    "3 plug-in or card failed, 4 no stream, 5 output file not writable, 130 interrupted (Ctrl+C).\n"
    "'trellhost help COMMAND' or 'trellhost COMMAND --help' for a command's options.";

// "help COMMAND" as git and many tools take it: the command's own --help.
bool HelpWords(int argc, char** argv, std::vector<std::string>* args) {
  if (argc < 2 || std::string(argv[1]) != "help") return false;
  if (argc >= 3) args->push_back(argv[2]);
  args->push_back("--help");
  return true;
}

}  // namespace

// CLI11's errors are caught around its parse; what else may throw is std::bad_alloc, which ends
// the tool either way.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  if (argc == 2 && strcmp(argv[1], "--version") == 0) return hostcore::PrintVersion("trellhost");
  CLI::App app{"trellhost: a DVB host for Kavelo_Trell.dll on the command line", "trellhost"};
  app.footer(kExitCodes);
  app.require_subcommand(1);
  // CLI11 on Windows reads "/x" as an option; here it is a path, as Wine users give them.
  app.allow_windows_style_options(false);
  int exitCode = trellhost::kExitOk;
  trellhost::AddInfo(app, &exitCode);
  trellhost::AddTune(app, &exitCode);
  trellhost::AddSignal(app, &exitCode);
  trellhost::AddCapture(app, &exitCode);
  trellhost::AddScan(app, &exitCode);
  trellhost::AddKeys(app, &exitCode);
  app.add_subcommand("help", "a command's options: trellhost help COMMAND");
  std::vector<std::string> helpArgs;
  try {
    if (HelpWords(argc, argv, &helpArgs)) {
      std::reverse(helpArgs.begin(), helpArgs.end());  // CLI11 takes a vector last word first
      app.parse(helpArgs);
    } else {
      app.parse(argc, argv);
    }
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    if (argc < 2) {
      fputs(app.help().c_str(), stderr);
      return trellhost::kExitUsage;
    }
    fprintf(stderr, "trellhost: %s\n", e.what());
    fprintf(stderr, "Run 'trellhost %s--help' for the options.\n", argc >= 2 && argv[1][0] != '-' ? (std::string(argv[1]) + " ").c_str() : "");
    return trellhost::kExitUsage;
  }
  return exitCode;
}
