// trelli2c: the card's I2C bus from the command line, over I2C.dll, in the manner of
// i2c-tools: detect, dump, get and set, and an EEPROM's backup and restore, on the hardware
// transfer or (--gpio) the bit-banged lines.
#include <CLI/CLI.hpp>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/program_text.h"
#include "tools/cli_words/unexpected_words.h"
#include "command_line.h"
#include "tools/i2ctext/i2c_text.h"
#include "tools/i2ctext/i2c_tools_words.h"
#include "tools/version/version_text.h"

namespace {

namespace ExitCode = trelli2c::ExitCode;

// "help COMMAND" as git and trellhost take it: the command's own --help.
std::vector<std::string> HelpWords(const std::vector<std::string>& words) {
  if (words.empty() || words[0] != "help") return words;
  std::vector<std::string> help;
  if (words.size() >= 2) help.push_back(words[1]);
  help.push_back("--help");
  return help;
}

// Before the command's name only trelli2c's own flags; the first other word names the
// command. CLI11 alone would call an unknown option or command "not expected". "help" recurses
// once, on the words after it.
std::string UnknownWord(CLI::App& app, const std::vector<std::string>& words, size_t from = 0) {  // NOLINT(misc-no-recursion)
  for (size_t i = from; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--gpio" || word == "-y" || word == "-h" || word == "--help" || word == "-V" ||
        word == "--version")
      continue;
    if (word[0] == '-') return "unknown option " + word;
    if (word == "help") return i + 1 < words.size() ? UnknownWord(app, words, i + 1) : "";
    try {
      app.get_subcommand(word);
      return "";
    } catch (const CLI::OptionNotFound&) {
      return "unknown command '" + word + "'";
    }
  }
  return "";
}

// The command's name: the first word that is no option.
std::string CommandOf(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word[0] != '-') return word;
  }
  return "";
}

}  // namespace

// CLI11's errors are caught around its parse; what else may throw is std::bad_alloc, which ends
// the tool either way.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  CLI::App app{"trelli2c: the card's I2C bus over I2C.dll, in the manner of i2c-tools", "trelli2c"};
  app.require_subcommand(1);
  app.set_version_flag("-V,--version", "", "the release trelli2c belongs to, and exit");
  // CLI11 on Windows reads "/x" as an option; here it is a path, as Wine users give them.
  app.allow_windows_style_options(false);
  trelli2c::CommandLine line;
  trelli2c::AddCommands(app, &line);
  app.add_subcommand("help", "a command's help: trelli2c help COMMAND");
  std::vector<std::string> words = common::ProgramWords(argc, argv);
  const bool bare = words.empty();
  const std::string first = bare ? "" : words[0];
  std::string refused;
  if (!tools::i2ctext::TakeI2cToolsWords(&words, &refused)) {
    common::Print(stderr, "trelli2c: %s\n", refused.c_str());
    return ExitCode::kUsage;
  }
  const std::string unknown = UnknownWord(app, words);
  if (!unknown.empty()) {
    common::Print(stderr, "trelli2c: %s\nRun 'trelli2c --help' for the commands and options.\n", unknown.c_str());
    return ExitCode::kUsage;
  }
  try {
    // As an argv, so that CLI11 names the words it did not expect in the order given.
    std::vector<std::string> parsed = HelpWords(words);
    std::vector<const char*> args{"trelli2c"};
    for (const std::string& word : parsed) args.push_back(word.c_str());
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion&) {
    return tools::version::PrintVersion("trelli2c");
  } catch (const CLI::ParseError& e) {
    if (bare) {
      common::Puts(app.help().c_str(), stderr);
      return ExitCode::kUsage;
    }
    const bool extras = dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr;
    common::Print(stderr, "trelli2c: %s\n", extras ? tools::cli_words::UnexpectedWords(app).c_str() : e.what());
    const std::string form = trelli2c::FormOf(CommandOf(words));
    if (!form.empty()) common::Print(stderr, "The form: %s\n", form.c_str());
    common::Print(stderr, "Run 'trelli2c %s--help' for the words it takes.\n", first[0] != '-' ? (first + " ").c_str() : "");
    return ExitCode::kUsage;
  }
  if (!line.run) {
    common::Puts(app.help().c_str(), stderr);
    return ExitCode::kUsage;
  }
  return line.run(trelli2c::Checked(line));
}
