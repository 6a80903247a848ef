#pragma once
// trelli2c's commands: what each takes, its help, and the run that does it.
#include <stdint.h>

#include <string>
#include <vector>

namespace trelli2c {

namespace ExitCode {
enum : int { kOk = 0, kNoAnswer = 1, kUsage = 2, kLibrary = 3, kMismatch = 4, kFile = 5, kInUse = 6 };
}

struct Arguments {
  std::string command;  // the command's name, for the card's claim
  bool take = false;    // use the bus even when another of our tools is using the card
  bool gpio = false;
  int address = 0;
  uint8_t reg = 0;
  bool hasReg = true;  // get without REG reads the current address
  uint8_t value = 0;
  uint8_t first = 0x00;  // dump's -r range; detect's FIRST LAST
  uint8_t last = 0xFF;
  bool allAddresses = false;  // detect -a: 0x00-0x7f
  bool listBuses = false;     // detect -l
  bool hasMask = false;       // set -m: only the mask's bits change
  uint8_t mask = 0xFF;
  std::vector<std::string> messages;  // transfer's, as given
  std::string file;  // backup and restore
  bool force = false;  // restore: to another device than the backup's, or unchecked
};

int RunDetect(const Arguments& a);
int RunDump(const Arguments& a);
int RunGet(const Arguments& a);
int RunSet(const Arguments& a);
int RunBackup(const Arguments& a);
int RunRestore(const Arguments& a);
int RunTransfer(const Arguments& a);

}  // namespace trelli2c
