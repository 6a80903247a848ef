/*
 * Keeps a table of commands and does three things with its rows: finds one by name, lays them out
 * as help text, and checks a command's words into Arguments. ReadArguments takes the row that
 * FindCommand returns together with the full word list, whose first element is the command's name.
 * Problems come back as text through a pointer, and nothing here prints or touches the bus.
 */
#include "commands.h"

#include <algorithm>

#include "core/i2c_text.h"

namespace trelli2c {
namespace {

// The number in each row counts the required words after the name; dump has 1 because its -r range
// is optional. It must agree with the words shown beside it, as ReadArguments indexes by it. Each
// detail ends in a newline because CommandHelp appends the common text directly, while Overview
// adds the newline to a summary itself.
const Command kCommands[] = {
    {"detect", "", 0, false, "probe 0x03-0x77 with a one-byte read; print the grid",
     "Probes every 7-bit address 0x03-0x77 with a one-byte read, as i2cdetect -r does (safe for\n"
     "memories, which a quick write could disturb), and prints the i2cdetect grid.\n",
     RunDetect},
    {"dump", "ADDRESS [-r FIRST-LAST]", 1, false, "registers of a device as the i2cdump table, 16 per read",
     "Reads registers 0x00-0xff (or FIRST-LAST) of the device at ADDRESS and prints them as\n"
     "i2cdump does; a row that could not be read shows as XX.\n",
     RunDump},
    {"get", "ADDRESS REG", 2, false, "one register", "Reads register REG of the device at ADDRESS and prints it as 0xNN.\n", RunGet},
    {"set", "ADDRESS REG VALUE", 3, false, "write one register and read it back",
     "Writes VALUE to register REG of the device at ADDRESS, reads it back and says whether\n"
     "it matched, as i2cset -r does (always here). Asks no confirmation.\n",
     RunSet},
    {"backup", "ADDRESS FILE", 2, true, "the 256 bytes of an EEPROM to a file",
     "Reads registers 0x00-0xff of the EEPROM at ADDRESS into FILE: a comment line, then 16\n"
     "bytes to a line as hex pairs (the simulated card's eeprom.txt has the same form). FILE is\n"
     "checked before the bus is touched and is not left behind when the read fails.\n",
     RunBackup},
    {"restore", "ADDRESS FILE", 2, true, "write a backup's 256 bytes back and check them",
     "Reads FILE (256 hex pairs; '#' starts a comment) before the bus is touched, writes each\n"
     "byte to the EEPROM at ADDRESS, reads all back and says whether they matched.\n",
     RunRestore},
};

const char kCommon[] =
    "ADDRESS is a 7-bit address 0x03-0x77 (the EEPROM is 0x50); REG and VALUE are bytes 0-255.\n"
    "Numbers are decimal or 0x hex (never octal: 010 is ten).\n"
    "  --gpio   use the bit-banged lines instead of the driver's hardware transfer\n"
    "  -y       accepted for i2c-tools' habit; trelli2c never asks for confirmation\n"
    "  -h, --help, help COMMAND   this text, or a command's\n"
    "Unlike i2c-tools there is no I2CBUS argument: the card has one bus.\n"
    "exit codes: 0 ok, 1 the device did not answer, 2 bad command line, 3 I2C.dll failed,\n"
    "            4 read back differs from what was written, 5 FILE cannot be read or written\n";

// Parses into a local byte and widens it to the int only on success, so a refused word leaves *out
// alone. The limits come from constants but the message spells them out, so the two must be
// changed together.
bool Address(const std::string& text, int* out, std::string* problem) {
  uint8_t a = 0;
  if (!hostcore::ParseByteArgument(text, hostcore::kFirstProbeAddress, hostcore::kLastProbeAddress, &a)) {
    *problem = "ADDRESS '" + text + "' is not a 7-bit address 0x03 to 0x77 (decimal or 0x hex)";
    return false;
  }
  *out = a;
  return true;
}

// The role names the word and what gives its kind with the article: REG with "300" yields "REG
// '300' is not a register 0 to 255 (decimal or 0x hex)".
bool Byte(const std::string& text, const char* role, const char* what, uint8_t* out, std::string* problem) {
  if (!hostcore::ParseByteArgument(text, 0, 255, out)) {
    *problem = std::string(role) + " '" + text + "' is not " + what + " 0 to 255 (decimal or 0x hex)";
    return false;
  }
  return true;
}

}  // namespace

// The match is exact and case matters. The pointer refers to the static table, so it stays valid
// for the whole run and the caller must not free it; an unknown name gives nullptr.
const Command* FindCommand(const std::string& name) {
  for (const Command& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

std::string Overview() {
  std::string out = "usage: trelli2c [--gpio] [-y] COMMAND ARGS\n";
  for (const Command& c : kCommands) {
    std::string line = std::string("  ") + c.name + " " + c.words;
    // Pads the left column to 34 characters so that the summaries line up: "  get ADDRESS REG" has
    // 17 and gets 17 spaces. A line already 34 or longer still gets one space, which keeps its
    // words apart from the summary.
    line.resize(std::max<size_t>(line.size() + 1, 34), ' ');
    out += line + c.summary + "\n";
  }
  return out + kCommon;
}

std::string CommandHelp(const Command& c) {
  // Testing the first character of the words avoids a trailing space for a command that takes
  // none, such as detect.
  return std::string("usage: trelli2c [--gpio] [-y] ") + c.name + (*c.words ? " " : "") + c.words + "\n" + c.detail +
         kCommon;
}

// Returns false with *problem set at the first word that fails. Words before it may already be
// stored in *out, so the caller must not use *out after a failure.
bool ReadArguments(const Command& c, const std::vector<std::string>& words, Arguments* out, std::string* problem) {
  // The added one is the command's name in words[0]. This exact test is what keeps the indexes 1
  // to 3 below within the vector.
  if (words.size() != c.count + 1) {
    // dump's form also shows its optional -r range, which the count does not cover, so the message
    // names ADDRESS alone.
    const std::string takes = c.run == RunDump ? "ADDRESS" : c.words;
    *problem = std::string(c.name) + " takes " + (c.count ? takes : "no arguments");
    return false;
  }
  if (c.count >= 1 && !Address(words[1], &out->address, problem)) return false;
  // Must come before the REG test: backup and restore also have a count of 2, and their path would
  // otherwise be parsed as a register. The path is stored as given, without being opened.
  if (c.file) {
    out->file = words[2];
    return true;
  }
  if (c.count >= 2 && !Byte(words[2], "REG", "a register", &out->reg, problem)) return false;
  if (c.count >= 3 && !Byte(words[3], "VALUE", "a byte", &out->value, problem)) return false;
  return true;
}

}  // namespace trelli2c
