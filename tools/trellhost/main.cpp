// trellhost: a command-line DVB host for Kavelo_Trell.dll. It loads the plug-in the way a host
// application does, so it runs the same on a real card and on the simulated one.
#include <CLI/CLI.hpp>

#include <stdio.h>

#include "common/program_text.h"
#include "tools/cli_words/unexpected_words.h"
#include "commands.h"
#include "help_layout.h"
#include "tools/version/version_text.h"

namespace {

const char kCommandHelp[] = "'trellhost help COMMAND' or 'trellhost COMMAND --help' for a command's options.";

// "help COMMAND" as git and many tools take it: the command's own --help.
bool HelpWords(const std::vector<std::string>& words, std::vector<std::string>* args) {
  if (words.empty() || words[0] != "help") return false;
  if (words.size() >= 2) args->push_back(words[1]);
  args->push_back("--help");
  return true;
}

// The word in the command's place when it names no command: CLI11 alone would say "A
// subcommand is required", or print the main help for "help frobnicate" and exit 0.
std::string UnknownCommand(CLI::App& app, const std::vector<std::string>& words) {
  size_t at = 0;
  while (at < words.size() && words[at][0] == '-') ++at;  // trellhost's own options come first
  if (at < words.size() && words[at] == "help") ++at;
  if (at >= words.size() || words[at][0] == '-') return "";
  try {
    app.get_subcommand(words[at]);
    return "";
  } catch (const CLI::OptionNotFound&) {
    return words[at];
  }
}

}  // namespace

// CLI11's errors are caught around its parse; what else may throw is std::bad_alloc, which ends
// the tool either way.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  const std::vector<std::string> words = common::ProgramWords(argc, argv);
  CLI::App app{"trellhost: a DVB host for Kavelo_Trell.dll on the command line", "trellhost"};
  app.formatter(std::make_shared<trellhost::HelpLayout>());
  app.footer(trellhost::ExitCodesText("") + "\n" + kCommandHelp);
  app.set_version_flag("-V,--version", "", "the release trellhost belongs to, and exit");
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
  const std::string unknown = UnknownCommand(app, words);
  if (!unknown.empty()) {
    std::string names;
    for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
      names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    common::Print(stderr, "trellhost: unknown command '%s' (the commands: %s)\nRun 'trellhost --help' for their options.\n",
                  unknown.c_str(), names.c_str());
    return trellhost::kExitUsage;
  }
  std::vector<std::string> helpArgs;
  try {
    if (!HelpWords(words, &helpArgs)) helpArgs = words;
    // As an argv, so that CLI11 names the words it did not expect in the order given.
    std::vector<const char*> args{"trellhost"};
    for (const std::string& word : helpArgs) args.push_back(word.c_str());
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion&) {
    return tools::version::PrintVersion("trellhost");
  } catch (const CLI::ParseError& e) {
    if (words.empty()) {
      common::Puts(app.help().c_str(), stderr);
      return trellhost::kExitUsage;
    }
    const bool extras = dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr;
    common::Print(stderr, "trellhost: %s\n", extras ? tools::cli_words::UnexpectedWords(app).c_str() : e.what());
    common::Print(stderr, "Run 'trellhost %s--help' for the options.\n", words[0][0] != '-' ? (words[0] + " ").c_str() : "");
    return trellhost::kExitUsage;
  }
  return exitCode;
}
