// i2ctransfer's messages as trelli2c takes them: which become which bus step, which are refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/i2ctext/i2c_transfer.h"

namespace {

using tools::i2ctext::TransferStep;

// Splits at runs of white space, so the empty line gives no words at all, which is how the "no
// message given" case reaches the parser.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A step as text: "read 0x50 from 0x10 x8", "write 0x50 from 0x10: 41 42", "read 0x50 current x2".
std::string Told(const TransferStep& s) {
  char text[64];
  if (s.kind == TransferStep::kReadFrom) {
    snprintf(text, sizeof text, "read 0x%02x from 0x%02x x%u", s.address, s.reg, s.count);
    return text;
  }
  if (s.kind == TransferStep::kReadCurrent) {
    snprintf(text, sizeof text, "read 0x%02x current x%u", s.address, s.count);
    return text;
  }
  snprintf(text, sizeof text, "write 0x%02x from 0x%02x:", s.address, s.reg);
  // Copied before the loop, which writes each data byte over the same buffer.
  std::string out = text;
  for (uint8_t b : s.bytes) {
    snprintf(text, sizeof text, " %02x", b);
    out += text;
  }
  return out;
}

TEST(I2cTransfer, MessagesBecomeBusStepsOrAreRefusedNamingTheForms) {
  // The N of wN counts the register byte: w3 with 0x10 0x41 0102 is register 0x10 and two data
  // bytes, and 0102 is octal, so 0x42. A one-byte write makes no step of its own but gives the
  // next read its register. A message without @ takes the address of the one before it, as w1 and
  // r1 do after w2@0x50.
  struct Case {
    const char* given;
    std::vector<std::string> steps;
    // Null marks a line that must be taken; the check after the parse relies on it.
    const char* refusal;  // a part of the message, when refused
  } const cases[] = {
      {"w1@0x50 0x00 r8", {"read 0x50 from 0x00 x8"}, nullptr},
      {"0 w1@0x50 0x10 r2@0x50", {"read 0x50 from 0x10 x2"}, nullptr},
      {"i2c-0 w3@0x50 0x10 0x41 0102", {"write 0x50 from 0x10: 41 42"}, nullptr},
      {"r2@0x50 r1", {"read 0x50 current x2", "read 0x50 current x1"}, nullptr},
      {"w2@0x50 0x20 7 w1 0x20 r1", {"write 0x50 from 0x20: 07", "read 0x50 from 0x20 x1"}, nullptr},
      {"", {}, "no message given"},
      {"r8", {}, "'r8' names no address, and no message before it did"},
      {"w1@0x50 0x10", {}, "a one-byte write sets the register a read of the same device starts from"},
      {"w1@0x50 0x10 r1@0x51", {}, "give the read after it"},
      {"w2@0x50 0x10", {}, "w2 needs 2 bytes after it"},
      {"w2@0x50 0x10 0x100", {}, "'0x100' is not a byte 0 to 255"},
      {"r0@0x50", {}, "the LENGTH of a message is 1 to 255"},
      {"r1@0x1A0", {}, "the address after @ is a 7-bit address 0x03 to 0x77"},
      {"1 r1@0x50", {}, "'1' is not a message"},
      {"read 0x50", {}, "(the forms: w1@ADDRESS REG rN, wN@ADDRESS REG BYTE..., rN@ADDRESS; e.g. w1@0x50 0x00 r8)"},
  };
  for (const Case& c : cases) {
    std::vector<TransferStep> steps;
    std::string error;
    const bool taken = tools::i2ctext::ParseTransfer(Words(c.given), &steps, &error);
    EXPECT_EQ(taken, c.refusal == nullptr) << c.given << ": " << error;
    if (c.refusal != nullptr) {
      // Only a part is looked for, so the rest of the wording may change. The steps left behind by
      // a refused line are not looked at.
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.given << ": " << error;
      continue;
    }
    std::vector<std::string> told;
    for (const TransferStep& s : steps) told.push_back(Told(s));
    EXPECT_EQ(told, c.steps) << c.given;
  }
}

}  // namespace
