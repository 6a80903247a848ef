#pragma once
// trelli2c's commands: what each takes, its help, and the run that does it.
#include <stdint.h>

#include <string>
#include <vector>

namespace trelli2c {

namespace ExitCode {
enum : int { kOk = 0, kNoAnswer = 1, kUsage = 2, kLibrary = 3, kMismatch = 4, kFile = 5 };
}

struct Arguments {
  bool gpio = false;
  int address = 0;
  uint8_t reg = 0;
  uint8_t value = 0;
  uint8_t first = 0x00;  // dump's -r range
  uint8_t last = 0xFF;
  std::string file;  // backup and restore
};

struct Command {
  const char* name;
  const char* words;  // after the name, for the usage line
  size_t count;       // of positional words
  bool file;          // the second word is a FILE, not a register
  const char* summary;
  const char* detail;
  int (*run)(const Arguments&);
};

const Command* FindCommand(const std::string& name);
std::string Overview();
std::string CommandHelp(const Command& c);

// The positional words after the command's name; false with what is wrong.
bool ReadArguments(const Command& c, const std::vector<std::string>& words, Arguments* out, std::string* problem);

int RunDetect(const Arguments& a);
int RunDump(const Arguments& a);
int RunGet(const Arguments& a);
int RunSet(const Arguments& a);
int RunBackup(const Arguments& a);
int RunRestore(const Arguments& a);

}  // namespace trelli2c
