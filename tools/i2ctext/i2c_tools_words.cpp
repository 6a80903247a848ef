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
    } else if (name == "dump" && w[i] == "-r") {
      ++i;  // its FIRST-LAST
    }
  }

  // The bus: detect takes nothing else, so any number there is one; before an address only
  // 0 to 2 are, which no 7-bit address of the probe range is.
  uint64_t bus = 0;
  if (!positional.empty() && BusNumber(w[positional[0]], &bus) &&
      (name == "detect" || bus <= 2 || w[positional[0]].compare(0, 4, "i2c-") == 0)) {
    if (bus != 0) {
      *error = "'" + w[positional[0]] + "' " +
               (name == "detect" ? std::string("is not the card's one I2C bus, 0")
                                 : std::string("is neither a 7-bit address 0x03-0x77 nor the card's one I2C bus, 0")) +
               " (i2c-tools' I2CBUS, which may be left out)";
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
