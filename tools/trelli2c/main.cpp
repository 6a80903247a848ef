// trelli2c: the card's I2C bus from the command line, over I2C.dll, in the manner of
// i2c-tools: detect, dump, get and set, and an EEPROM's backup and restore, on the hardware
// transfer or (--gpio) the bit-banged lines.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "commands.h"
#include "core/i2c_text.h"
#include "i2c_library.h"

namespace {

using trelli2c::Command;
namespace ExitCode = trelli2c::ExitCode;

struct Invocation {
  bool gpio = false;
  bool help = false;
  bool haveRange = false;
  std::string range;
  std::vector<std::string> words;
};

int Usage(const std::string& problem, const Command* command) {
  fprintf(stderr, "trelli2c: %s\n%s", problem.c_str(), command ? trelli2c::CommandHelp(*command).c_str() : trelli2c::Overview().c_str());
  return ExitCode::kUsage;
}

// Options anywhere among the words, as i2c-tools take them before theirs.
bool ReadInvocation(int argc, char** argv, Invocation* in, std::string* problem) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      in->help = true;
    } else if (a == "-y") {
      // i2c-tools' "no questions asked": trelli2c never asks.
    } else if (a == "--gpio") {
      in->gpio = true;
    } else if (a == "-r") {
      if (i + 1 >= argc) {
        *problem = "-r needs FIRST-LAST (e.g. 0x00-0x3f)";
        return false;
      }
      in->haveRange = true;
      in->range = argv[++i];
    } else if (a.size() > 1 && a[0] == '-' && !isdigit(static_cast<unsigned char>(a[1]))) {
      *problem = "unknown option " + a;
      return false;
    } else {
      in->words.push_back(a);
    }
  }
  return true;
}

int Help(const Invocation& in) {
  // "help SUB", "SUB --help" and "SUB -h" alike.
  std::vector<std::string> words = in.words;
  if (!words.empty() && words[0] == "help") words.erase(words.begin());
  if (words.empty()) {
    fputs(trelli2c::Overview().c_str(), stdout);
    return ExitCode::kOk;
  }
  const Command* c = trelli2c::FindCommand(words[0]);
  if (!c) return Usage("unknown command '" + words[0] + "'", nullptr);
  fputs(trelli2c::CommandHelp(*c).c_str(), stdout);
  return ExitCode::kOk;
}

}  // namespace

int main(int argc, char** argv) {
  Invocation in;
  std::string problem;
  if (!ReadInvocation(argc, argv, &in, &problem)) return Usage(problem, nullptr);
  if (in.help || (!in.words.empty() && in.words[0] == "help")) return Help(in);
  if (in.words.empty()) return Usage("no command", nullptr);
  const Command* command = trelli2c::FindCommand(in.words[0]);
  if (!command) return Usage("unknown command '" + in.words[0] + "'", nullptr);
  if (in.haveRange && command->run != trelli2c::RunDump) return Usage("-r is an option of dump only", command);

  trelli2c::Arguments args;
  args.gpio = in.gpio;
  if (in.haveRange && !hostcore::ParseRegisterRange(in.range, &args.first, &args.last, &problem)) {
    return Usage(problem, command);
  }
  if (!trelli2c::ReadArguments(*command, in.words, &args, &problem)) return Usage(problem, command);
  return command->run(args);
}
