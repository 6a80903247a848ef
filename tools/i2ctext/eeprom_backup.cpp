/*
 * Writes an EEPROM backup as text, reads it back and decides whether it may be restored. The
 * address and checksum lines begin with '#', so ParseEepromImage skips them as comments, and
 * ParseEepromBackup walks the text a second time to pick them up. RestoreRefusal then works on the
 * parsed result, computing the CRC anew from the bytes and comparing it with the recorded one.
 */
#include "tools/i2ctext/eeprom_backup.h"

#include <cstdio>

#include "common/number.h"
#include "tools/i2ctext/i2c_text.h"

namespace tools::i2ctext {
namespace {

constexpr char kAddressField[] = "# address: ";
constexpr char kChecksumField[] = "# crc32: ";

std::string Hex(unsigned long value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*lx", digits, value);
  return text;
}

bool StartsWith(const std::string& line, const char* prefix) { return line.compare(0, std::string(prefix).size(), prefix) == 0; }

// One field line: its value after the prefix, a number within [0, high].
bool FieldValue(const std::string& line, const char* prefix, unsigned long high, unsigned long* value) {
  std::string text = line.substr(std::string(prefix).size());
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return common::ParseNumberAs(text, 0UL, high, value) == common::NumberStatus::kOk;
}

}  // namespace

// Works bit by bit without a table; a length of 0 gives 0.
uint32_t Crc32(const uint8_t* data, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in just for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string EepromBackupText(const uint8_t bytes[256], int address) {
  const std::string image = EepromImageText(bytes, "EEPROM at " + Hex(address, 2) + ": 256 bytes, 16 to a line");
  // The image's first line is its comment; the two field lines go in right after it, ahead of the
  // bytes.
  const size_t body = image.find('\n') + 1;
  return image.substr(0, body) + kAddressField + Hex(address, 2) + "\n" + kChecksumField + Hex(Crc32(bytes, 256), 8) +
         "\n" + image.substr(body);
}

bool ParseEepromBackup(const std::string& text, EepromBackup* backup, std::string* error) {
  if (!ParseEepromImage(text, backup->bytes, error)) return false;
  int lineNumber = 1;
  for (size_t start = 0; start < text.size(); ++lineNumber) {
    size_t end = text.find('\n', start);
    // A last line without a newline ends at the text's end; start then passes the size and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const bool address = StartsWith(line, kAddressField), checksum = StartsWith(line, kChecksumField);
    if (!address && !checksum) continue;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    // Values already set mark a repeated line, so the caller must pass a backup that still has its
    // default address and hasChecksum.
    if ((address && backup->address >= 0) || (checksum && backup->hasChecksum)) {
      *error = where + "a second " + (address ? "address" : "crc32") + " line";
      return false;
    }
    unsigned long value = 0;
    if (address && !FieldValue(line, kAddressField, 0x7F, &value)) {
      *error = where + "the address is not a 7-bit address (0x hex)";
      return false;
    }
    if (checksum && !FieldValue(line, kChecksumField, 0xFFFFFFFFUL, &value)) {
      *error = where + "the crc32 is not a 32-bit number (0x hex)";
      return false;
    }
    if (address) backup->address = static_cast<int>(value);
    if (checksum) {
      backup->hasChecksum = true;
      backup->checksum = static_cast<uint32_t>(value);
    }
  }
  return true;
}

std::string RestoreRefusal(const EepromBackup& backup, int address, bool force) {
  const uint32_t actual = Crc32(backup.bytes, 256);
  // Tested before force, so --force cannot get past a mismatch; a file without a checksum line
  // goes on to the tests below.
  if (backup.hasChecksum && actual != backup.checksum) {
    return "its bytes give crc32 " + Hex(actual, 8) + ", its crc32 line says " + Hex(backup.checksum, 8) +
           ": changed or damaged since the backup; nothing written (a file changed on purpose: delete its crc32 "
           "line and give --force)";
  }
  // The refusals after this point are the ones force lifts.
  if (force) return "";
  const std::string there = Hex(static_cast<unsigned long>(address), 2);
  if (backup.address < 0) return "does not say which device it was read from; --force writes it to " + there;
  if (backup.address != address) {
    return "is a backup of " + Hex(static_cast<unsigned long>(backup.address), 2) + ", not of " + there +
           "; --force writes it to " + there;
  }
  if (!backup.hasChecksum) return "carries no crc32 line, so its bytes cannot be checked; --force writes them unchecked";
  return "";
}

}  // namespace tools::i2ctext
