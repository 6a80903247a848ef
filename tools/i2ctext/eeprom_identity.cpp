#include "tools/i2ctext/eeprom_identity.h"

#include <cstdio>

namespace tools::i2ctext {
namespace {

constexpr int kTagAt = 0x00, kTagEnd = 0x08;
constexpr int kSerialAt = 0x08, kSerialEnd = 0x20;
constexpr int kMacAt = 0x20, kMacBytes = 6;

// A text field ends at its first 0x00 or 0xFF (an unwritten byte); other bytes that are not
// printable show as '?', so a damaged field is seen as such.
std::string Text(const uint8_t* bytes, int from, int to) {
  std::string out;
  for (int i = from; i < to && bytes[i] != 0x00 && bytes[i] != 0xFF; ++i) {
    out += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? static_cast<char>(bytes[i]) : '?';
  }
  return out;
}

}  // namespace

EepromIdentity ReadEepromIdentity(const uint8_t bytes[kIdentityBytes]) {
  EepromIdentity id{Text(bytes, kTagAt, kTagEnd), Text(bytes, kSerialAt, kSerialEnd), {}};
  bool blank = true;
  for (int i = 0; i < kMacBytes; ++i) blank &= bytes[kMacAt + i] == 0xFF;
  if (blank) return id;
  char text[3 * kMacBytes];
  for (int i = 0; i < kMacBytes; ++i) std::snprintf(text + 3 * i, 4, i + 1 < kMacBytes ? "%02x:" : "%02x", bytes[kMacAt + i]);
  id.mac = text;
  return id;
}

}  // namespace tools::i2ctext
