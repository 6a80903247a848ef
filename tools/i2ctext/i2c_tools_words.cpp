#include "tools/i2ctext/i2c_tools_words.h"

#include <cctype>
#include <cstddef>
#include <cstdint>

#include "common/number.h"

namespace tools::i2ctext {
namespace {

// "-1" is a word the parser refuses as a number, not an option.
bool IsOption(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]));
}

// "0", "0x1", "i2c-3": i2c-tools' I2CBUS as a number, or false when the word is none.
bool BusNumber(const std::string& word, uint64_t* bus) {
  const std::string digits = word.compare(0, 4, "i2c-") == 0 ? word.substr(4) : word;
  return common::ParseNumber(digits, 0, UINT64_MAX, bus) == common::NumberStatus::kOk;
}

// The numbers a command takes in its own form, a mode letter not counted.
size_t OwnNumbers(const std::string& command) {
  if (command == "set") return 3;
  if (command == "get" || command == "detect") return 2;  // ADDRESS [REG]; [FIRST LAST]
  return 1;  // dump, backup and restore: ADDRESS (then FILE)
}

bool IsModeLetter(const std::string& word) { return word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0])); }

// Whether the first number is i2c-tools' I2CBUS: written i2c-N; detect's lone number; 0 to 2,
// which no address of the probe range is; or, written in decimal as i2c-tools users write a
// bus, one before a number in 0x hex ("get 3 0x50") or one number more than the command's own
// form takes. More numbers still are the parser's to refuse.
bool IsBus(const std::string& command, const std::vector<std::string>& w, const std::vector<size_t>& positional) {
  const std::string& first = w[positional[0]];
  if (first.compare(0, 4, "i2c-") == 0) return true;
  size_t numbers = positional.size();
  if ((command == "get" || command == "set" || command == "dump") && numbers >= 2 && IsModeLetter(w[positional.back()])) --numbers;
  if (command == "backup" || command == "restore") --numbers;  // FILE
  if (command == "detect" && numbers == 1) return true;
  uint64_t value = 0;
  if (BusNumber(first, &value) && value <= 2) return true;
  if (first.find_first_not_of("0123456789") != std::string::npos) return false;
  if (numbers == OwnNumbers(command) + 1) return true;
  return command != "detect" && positional.size() >= 2 && w[positional[1]].compare(0, 2, "0x") == 0;
}

struct Mode {
  char letter;
  const char* what;
};

// i2c-tools' modes other than b, each with what it is.
const Mode kOtherModes[] = {
    {'w', "a 16-bit word"},
    {'W', "16-bit words"},
    {'s', "an SMBus block"},
    {'i', "an I2C block"},
    {'c', nullptr},  // each tool's own, below
};

// i2cget's c writes the register and reads in two transfers, i2cset's sends a lone byte,
// i2cdump's reads byte after byte.
const char* ModeC(const std::string& command) {
  if (command == "get") return "a write, then a read, in two transfers";
  if (command == "set") return "a lone byte, with no VALUE";
  return "consecutive byte reads";
}

std::string InsteadOfMode(const std::string& command) {
  if (command == "get") return "get reads one register, or with no REG the byte at the device's current address";
  if (command == "set") return "set writes one register's VALUE";
  return "dump reads registers 16 at a time, -r FIRST-LAST for a range";
}

}  // namespace

bool TakeI2cToolsWords(std::vector<std::string>* words, std::string* error) {
  std::vector<std::string>& w = *words;
  size_t command = 0;
  while (command < w.size() && IsOption(w[command])) ++command;
  if (command == w.size()) return true;
  const std::string name = w[command];
  // Other words (help, an unknown command) are the parser's to answer.
  const char* const kCommands[] = {"detect", "dump", "get", "set", "backup", "restore"};
  bool known = false;
  for (const char* c : kCommands) known |= name == c;
  if (!known) return true;
  std::vector<size_t> positional;
  for (size_t i = command + 1; i < w.size(); ++i) {
    if (!IsOption(w[i])) {
      positional.push_back(i);
    } else if ((name == "dump" && w[i] == "-r") || (name == "set" && w[i] == "-m")) {
      ++i;  // its FIRST-LAST, its MASK
    }
  }

  // i2cdetect's probe by quick write and its list of functions have no match here.
  if (name == "detect") {
    for (size_t i = command + 1; i < w.size(); ++i) {
      if (w[i] == "-q") {
        *error = "-q (probing by a quick write) is not taken: detect probes with a one-byte read, as "
                 "i2cdetect -r, which no memory is disturbed by";
        return false;
      }
      if (w[i] == "-F") {
        *error = "-F is not taken: the card's one bus, 0, does plain I2C: byte reads and writes (get, set, "
                 "dump) and combined transfers (transfer)";
        return false;
      }
    }
  }

  // The bus: see IsBus.
  uint64_t bus = 0;
  if (!positional.empty() && BusNumber(w[positional[0]], &bus) && IsBus(name, w, positional)) {
    if (bus != 0) {
      *error = "'" + w[positional[0]] + "' is I2CBUS " + std::to_string(bus) +
               ", which is no bus here: the card has one I2C bus, 0 (i2c-tools' I2CBUS, which may be left out)";
      return false;
    }
    w.erase(w.begin() + static_cast<std::ptrdiff_t>(positional[0]));
    positional.erase(positional.begin());
    for (size_t& p : positional) --p;
  }

  // The mode: a last word of one letter after the address, where i2cget, i2cset and i2cdump
  // take theirs.
  if ((name != "get" && name != "set" && name != "dump") || positional.size() < 2) return true;
  const std::string& last = w[positional.back()];
  if (last == "b") {
    w.erase(w.begin() + static_cast<std::ptrdiff_t>(positional.back()));
    return true;
  }
  for (const Mode& mode : kOtherModes) {
    if (last.size() == 1 && last[0] == mode.letter) {
      *error = "MODE " + last + " (" + (mode.what ? mode.what : ModeC(name)) +
               ") is not taken: trelli2c moves bytes (MODE b, which may be left out); " + InsteadOfMode(name);
      return false;
    }
  }
  return true;
}

}  // namespace tools::i2ctext
