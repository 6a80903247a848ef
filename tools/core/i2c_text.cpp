/*
 * Parses byte arguments and lays out the two hexadecimal tables as text. DetectGrid asks its
 * callback about one address after another in ascending order while it builds the grid, whereas
 * DumpTable only formats bytes that were read beforehand. Both use cells three characters wide,
 * which keeps the columns under the header line.
 */
#include "core/i2c_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace hostcore {

bool ParseByteArgument(const std::string& text, unsigned long low, unsigned long high, uint8_t* out) {
  // strtoul would skip a leading space and accept a sign, turning "-1" into a huge value, so these
  // are refused first.
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 lets the prefix choose the base: "0x50", "80" and "0120" all give 80.
  const unsigned long v = std::strtoul(text.c_str(), &end, 0);
  // Text left over, as in "12x", is refused. high must not exceed 255, or the cast below would
  // drop bits.
  if (*end != '\0' || errno == ERANGE || v < low || v > high) return false;
  *out = static_cast<uint8_t>(v);
  return true;
}

std::string DetectGrid(bool (*answered)(void* context, int address), void* context) {
  std::string out = "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n";
  char cell[8];
  for (int row = 0; row < 0x80; row += 16) {
    std::snprintf(cell, sizeof cell, "%02x:", row);
    out += cell;
    for (int col = 0; col < 16; ++col) {
      const int address = row + col;
      // Addresses outside the probe range are never put to the callback. Row 70 ends in eight such
      // blanks, which are trimmed after the loop.
      if (address < kFirstProbeAddress || address > kLastProbeAddress) {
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

std::string DumpTable(const uint8_t bytes[256], const bool rowRead[16]) {
  std::string out = "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n";
  char cell[8];
  for (int row = 0; row < 16; ++row) {
    std::snprintf(cell, sizeof cell, "%02x:", row * 16);
    out += cell;
    std::string text;
    for (int col = 0; col < 16; ++col) {
      const uint8_t b = bytes[row * 16 + col];
      // For a row that was not read, the contents of bytes do not matter.
      if (rowRead[row]) {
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

}  // namespace hostcore
