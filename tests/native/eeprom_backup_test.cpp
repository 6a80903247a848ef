// trelli2c's backup file: what it carries, and what restore refuses on its strength.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/i2ctext/eeprom_backup.h"
#include "tools/i2ctext/i2c_text.h"

namespace {

// Checks an EEPROM backup's text form and the two gates a restore passes through. A 256-byte image
// is turned into text, the text is damaged or stripped by string edits, and the result goes to
// ParseEepromBackup, which rejects malformed fields and bytes. What parses then goes to
// RestoreRefusal, which weighs it against the target address and the force flag. The edits rely on
// the line order: title, address, crc32, data.
std::string FactoryBackup(int address) {
  uint8_t bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  return tools::i2ctext::EepromBackupText(bytes, address);
}

// Searching for the newline before start means the first line can never match; the erase runs
// through the line's own newline. The line must exist: with npos, at + 1 wraps to 0 and the first
// line would go instead.
std::string WithoutLine(std::string text, const std::string& start) {
  const size_t at = text.find("\n" + start);
  return text.erase(at + 1, text.find('\n', at + 1) - at);
}

TEST(EepromBackup, CarriesItsAddressAndZipsCrcAndStaysAPlainImage) {
  uint8_t counting[256];
  for (int i = 0; i < 256; ++i) counting[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(tools::i2ctext::Crc32(counting, 256), 0x29058C73u) << "zlib.crc32(bytes(range(256)))";

  const std::string text = tools::i2ctext::EepromBackupText(counting, 0x50);
  EXPECT_EQ(text.substr(0, text.find("00 01")),
            "# EEPROM at 0x50: 256 bytes, 16 to a line\n# address: 0x50\n# crc32: 0x29058c73\n");
  tools::i2ctext::EepromBackup backup;
  std::string error;
  ASSERT_TRUE(tools::i2ctext::ParseEepromBackup(text, &backup, &error)) << error;
  EXPECT_EQ(std::memcmp(backup.bytes, counting, 256), 0);
  EXPECT_EQ(backup.address, 0x50);
  EXPECT_TRUE(backup.hasChecksum);
  EXPECT_EQ(backup.checksum, 0x29058C73u);
  uint8_t plain[256];
  EXPECT_TRUE(tools::i2ctext::ParseEepromImage(text, plain, &error)) << "a reader of the plain image: " << error;
}

// Force overrides a different address and a missing address or crc32 line, but not a checksum that
// disagrees with the bytes.
TEST(EepromBackup, RestoreRefusesAnotherDevicesADamagedOrAnUncheckableBackupUnlessForced) {
  const std::string own = FactoryBackup(0x50);
  std::string flipped = own;
  // The recorded crc32 stays as it was, so the text still parses and the mismatch is left for
  // RestoreRefusal to find.
  flipped.replace(flipped.rfind("\n") - 2, 2, "ff");  // the last byte, 0xf9 in the backup

  struct Case {
    const char* name;
    std::string text;
    int address;
    bool force;
    const char* refusal;  // a part of the message; "" when the restore may go on
  } const cases[] = {
      {"its own device", own, 0x50, false, ""},
      {"another device", own, 0x51, false, "is a backup of 0x50, not of 0x51; --force writes it to 0x51"},
      {"another device, forced", own, 0x51, true, ""},
      {"a flipped byte", flipped, 0x50, false, "crc32 line says 0x"},
      {"a flipped byte, forced", flipped, 0x50, true, "changed or damaged since the backup; nothing written"},
      {"no address line", WithoutLine(own, "# address:"), 0x50, false, "does not say which device it was read from"},
      {"no address line, forced", WithoutLine(own, "# address:"), 0x50, true, ""},
      {"no crc32 line", WithoutLine(own, "# crc32:"), 0x50, false, "carries no crc32 line"},
      {"no crc32 line, forced", WithoutLine(own, "# crc32:"), 0x50, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tools::i2ctext::EepromBackup backup;
    std::string error;
    ASSERT_TRUE(tools::i2ctext::ParseEepromBackup(c.text, &backup, &error)) << error;
    const std::string refusal = tools::i2ctext::RestoreRefusal(backup, c.address, c.force);
    // An empty string is found in any string, so a go-ahead has to be compared exactly.
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
  }
}

TEST(EepromBackup, BadFieldLinesAndUnprintableBytesAreNamedQuoted) {
  const std::string own = FactoryBackup(0x50);
  std::string binary = own;
  // Three header lines put the first data line at 4. Its first byte becomes 46 bytes, of which the
  // message quotes 16: the six odd ones and ten of the As.
  binary.replace(binary.find("\n00 ") + 1, 2, std::string("\x01\x9b[2J\x7f", 6) + std::string(40, 'A'));
  // The good address or crc32 line is removed before a bad one goes in front, so the value is at
  // fault and not a duplicate. 0x80 is one past the highest 7-bit address.
  struct Case {
    std::string text;
    const char* error;
  } const cases[] = {
      {WithoutLine(own, "# address:").insert(0, "# address: 0x80\n"), "line 1: the address is not a 7-bit address"},
      {WithoutLine(own, "# crc32:").insert(0, "# crc32: 12ab\n"), "line 1: the crc32 is not a 32-bit number"},
      {"# crc32: 0x1\n" + own, "a second crc32 line"},
      {binary, "line 4: '\\x01\\x9b[2J\\x7fAAAAAAAAAA'... is not a byte"},
  };
  for (const Case& c : cases) {
    tools::i2ctext::EepromBackup backup;
    std::string error;
    EXPECT_FALSE(tools::i2ctext::ParseEepromBackup(c.text, &backup, &error)) << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Bytes from 0x80 up fail either way: negative where char is signed, above the limit where it
    // is unsigned.
    for (char ch : error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "a raw byte in: " << error;
  }
}

}  // namespace
