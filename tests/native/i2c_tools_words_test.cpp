// i2c-tools' I2CBUS and MODE words on a trelli2c command line: which are taken out, which refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/i2ctext/i2c_tools_words.h"

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Line(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
  return line;
}

TEST(I2cToolsWords, TheCardsBusAndModeBAreTakenOutOthersRefused) {
  struct Case {
    const char* given;
    const char* parsed;   // the words left for the parser, when taken
    const char* refusal;  // a part of the message, when refused
  } const cases[] = {
      {"-y detect 0", "-y detect", nullptr},
      {"detect -y i2c-0", "detect -y", nullptr},
      {"detect -y 1", nullptr, "'1' is I2CBUS 1, which is no bus here: the card has one I2C bus, 0"},
      {"detect 0x50", nullptr, "'0x50' is I2CBUS 80, which is no bus here"},
      {"detect 0x50 0x57", "detect 0x50 0x57", nullptr},  // FIRST LAST
      {"detect -y 0 0x50 0x57", "detect -y 0x50 0x57", nullptr},
      {"detect 1 0x50 0x57", nullptr, "'1' is I2CBUS 1"},
      {"detect -q 0", nullptr, "-q (probing by a quick write) is not taken: detect probes with a one-byte read"},
      {"detect -F 0", nullptr, "-F is not taken: the card's one bus, 0, does plain I2C"},
      {"get -y 0 0x50 0x10", "get -y 0x50 0x10", nullptr},
      {"get 0 0x50", "get 0x50", nullptr},
      {"--gpio get 0x50 0x10 b", "--gpio get 0x50 0x10", nullptr},
      {"set -y 0 0x50 0x10 0x41 b", "set -y 0x50 0x10 0x41", nullptr},
      {"dump 0 0x50 b -r 0-15", "dump 0x50 -r 0-15", nullptr},
      {"backup 0 0x50 b", "backup 0x50 b", nullptr},  // b is a file's name there
      {"get 0x03 0x10", "get 0x03 0x10", nullptr},    // the lowest address is no bus
      {"get 2 0x50", nullptr, "'2' is I2CBUS 2, which is no bus here"},
      {"get i2c-5 0x50", nullptr, "'i2c-5' is I2CBUS 5"},
      {"get 3 0x50", nullptr, "'3' is I2CBUS 3, which is no bus here"},  // a bus in decimal, an address in hex
      {"get 3 0x50 0x10", nullptr, "'3' is I2CBUS 3"},                    // one number more than get takes
      {"get 0x50 3", "get 0x50 3", nullptr},                              // ADDRESS REG
      {"get 0x50 0 1 2", "get 0x50 0 1 2", nullptr},                      // the parser's to refuse
      {"set -m 0x0f 0x50 0x30 0x5a", "set -m 0x0f 0x50 0x30 0x5a", nullptr},  // -m's MASK is no bus
      {"set -m 0x0f 0 0x50 0x30 0x5a", "set -m 0x0f 0x50 0x30 0x5a", nullptr},
      {"set 1 0x50 0x10 0x41", nullptr, "'1' is I2CBUS 1"},
      {"set 0x50 0x10 0x41", "set 0x50 0x10 0x41", nullptr},
      {"backup 0x50 3", "backup 0x50 3", nullptr},  // FILE 3
      {"backup 4 0x50 img.txt", nullptr, "'4' is I2CBUS 4"},
      {"get 0x50 0x10 w", nullptr, "MODE w (a 16-bit word) is not taken"},
      {"dump 0x50 W", nullptr, "MODE W (16-bit words) is not taken"},
      {"dump 0x50 i", nullptr, "MODE i (an I2C block) is not taken: trelli2c moves bytes"},
      {"get 0x50 0x10 s", nullptr, "MODE s (an SMBus block)"},
      {"get 0x50 0x10 c", nullptr, "MODE c (a write, then a read, in two transfers)"},
      {"set 0x50 0x10 c", nullptr, "MODE c (a lone byte, with no VALUE)"},
      {"dump 0 0x50 c", nullptr, "MODE c (consecutive byte reads)"},
      {"dump -r 0-15 0x50", "dump -r 0-15 0x50", nullptr},  // -r's range is no bus
      {"set 0x50 1 -1", "set 0x50 1 -1", nullptr},          // left for the parser to refuse
      {"help get", "help get", nullptr},
      {"--gpio scan 1", "--gpio scan 1", nullptr},  // an unknown command is named as such
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = Words(c.given);
    std::string error;
    const bool taken = tools::i2ctext::TakeI2cToolsWords(&words, &error);
    EXPECT_EQ(taken, c.refusal == nullptr) << c.given << ": " << error;
    if (c.refusal) {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.given << ": " << error;
    } else {
      EXPECT_EQ(Line(words), c.parsed) << c.given;
    }
  }
}

}  // namespace
