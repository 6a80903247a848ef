/*
 * Converts between bytes and the text a user types, sees or keeps in a file. ParseByteArgument is
 * the base of the command-line side, and ParseRegisterRange calls it for both ends. DetectGrid and
 * DumpTable lay out 16 cells to a row, while EepromImageText and ParseEepromImage are a pair: what
 * the first writes, the second reads back to the same 256 bytes. The parsers return false on bad
 * input, and results they have already stored by then are not undone.
 */
#include "tools/i2ctext/i2c_text.h"

#include <cctype>
#include <cstdio>

#include "common/number.h"

namespace tools::i2ctext {

// high must not exceed 255, or the cast below would drop the upper bits.
bool ParseByteArgument(const std::string& text, unsigned long low, unsigned long high, uint8_t* out) {
  uint64_t value = 0;
  if (common::ParseNumberOctalToo(text, low, high, &value) != common::NumberStatus::kOk) return false;
  *out = static_cast<uint8_t>(value);
  return true;
}

bool ParseRegisterRange(const std::string& text, uint8_t* first, uint8_t* last, std::string* error) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) {
    *error = "'" + text + "' is not FIRST-LAST (e.g. 0x00-0x3f)";
    return false;
  }
  const std::string a = text.substr(0, dash), b = text.substr(dash + 1);
  // FIRST is stored before LAST is looked at, so the outputs count only when the function returns
  // true.
  if (!ParseByteArgument(a, 0, 255, first) || !ParseByteArgument(b, 0, 255, last)) {
    *error = "'" + text + "': FIRST and LAST are registers 0-255 (decimal or 0x hex)";
    return false;
  }
  if (*first > *last) {
    *error = "'" + text + "': FIRST is above LAST";
    return false;
  }
  return true;
}

std::string DetectGrid(bool (*answered)(void* context, int address), void* context, int first, int last) {
  std::string out = "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n";
  char cell[8];
  for (int row = 0; row < 0x80; row += 16) {
    std::snprintf(cell, sizeof cell, "%02x:", row);
    out += cell;
    for (int col = 0; col < 16; ++col) {
      const int address = row + col;
      // An address outside the range is left blank without calling answered, so the bus is not
      // probed there; the others are asked once each, in rising order.
      if (address < first || address > last) {
        out += "   ";
      } else if (answered(context, address)) {
        std::snprintf(cell, sizeof cell, " %02x", address);
        out += cell;
      } else {
        out += " --";
      }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
  }
  return out;
}

std::string DumpTable(const uint8_t bytes[256], const bool rowRead[16], uint8_t first, uint8_t last) {
  std::string out = "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n";
  char cell[8];
  // Whole rows are printed: 0x12 to 0x25 gives rows 0x10 and 0x20, with blanks before 0x12 and
  // after 0x25.
  for (int row = first / 16; row <= last / 16; ++row) {
    std::snprintf(cell, sizeof cell, "%02x:", row * 16);
    out += cell;
    std::string text;
    for (int col = 0; col < 16; ++col) {
      const int reg = row * 16 + col;
      const uint8_t b = bytes[reg];
      if (reg < first || reg > last) {
        out += "   ";
        // The blank in the text column keeps the characters under their header digits.
        text += ' ';
      } else if (rowRead[row]) {
        std::snprintf(cell, sizeof cell, " %02x", b);
        out += cell;
        // i2cdump's convention: 0x00 and 0xFF as '.', other non-printing bytes as '?'.
        text += (b == 0x00 || b == 0xFF) ? '.' : (b < 32 || b >= 127) ? '?' : static_cast<char>(b);
      } else {
        out += " XX";
        text += 'X';
      }
    }
    out += "    " + text + "\n";
  }
  return out;
}

std::string EepromImageText(const uint8_t bytes[256], const std::string& comment) {
  std::string out = "# " + comment + "\n";
  char pair[4];
  for (int i = 0; i < 256; ++i) {
    // Two digits, the separator and the closing zero fill pair's four bytes exactly; every
    // sixteenth byte ends its line.
    std::snprintf(pair, sizeof pair, "%02x%c", bytes[i], i % 16 == 15 ? '\n' : ' ');
    out += pair;
  }
  return out;
}

namespace {

// A word of a file as a message shows it: quoted, at most 16 bytes, each byte that does not
// print as \xNN, so that a binary file's bytes never reach the terminal.
std::string QuotedWord(const std::string& word) {
  constexpr size_t kShown = 16;
  std::string out = "'";
  char escape[8];
  for (size_t i = 0; i < word.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    // The backslash and the quote are escaped as well, so an escape or the closing quote cannot be
    // mistaken for the word's own characters.
    if (c < 0x20 || c >= 0x7F || c == '\\' || c == '\'') {
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + (word.size() > kShown ? "'..." : "'");
}

}  // namespace

bool ParseEepromImage(const std::string& text, uint8_t bytes[256], std::string* error) {
  int count = 0;
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    // Stops just before the newline, so that the next turn of the loop counts the line. A '#'
    // inside a word starts no comment: "12#" is refused as a word of three characters.
    if (c == '#') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    // Without a later white space the count is huge and substr cuts it at the end of the text.
    const std::string word = text.substr(i, text.find_first_of(" \t\r\n", i) - i);
    uint64_t byte = 0;
    if (word.size() != 2 || common::ParseHexDigits(word, 0, 255, &byte) != common::NumberStatus::kOk) {
      *error = "line " + std::to_string(line) + ": " + QuotedWord(word) + " is not a byte as two hex digits";
      return false;
    }
    // Checked before the store, so a 257th byte is refused rather than written past the array.
    if (count == 256) {
      *error = "line " + std::to_string(line) + ": more than 256 bytes";
      return false;
    }
    bytes[count++] = static_cast<uint8_t>(byte);
    // Skips the second digit; the loop's own step skips the first.
    ++i;
  }
  if (count != 256) {
    *error = "holds " + std::to_string(count) + " bytes, not 256";
    return false;
  }
  return true;
}

}  // namespace tools::i2ctext
