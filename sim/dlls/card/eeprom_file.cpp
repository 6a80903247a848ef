/*
 * Turns the EEPROM's 256 bytes into commented hexadecimal text and back. Loading parses the whole
 * file into a local array and hands it over only when the count is exact. Saving writes a
 * temporary file and moves it over the real one, removing it if any step fails.
 */
#include "eeprom_file.h"

#include <windows.h>

#include <ctype.h>
#include <stdio.h>

#include "common/files.h"
#include "common/number.h"

namespace sim::card {

bool LoadEepromFile(const std::string& path, uint8_t bytes[256]) {
  std::string text;
  if (!common::ReadWholeFile(path, &text)) return false;
  uint8_t read[256];
  int count = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '#') {
      at = text.find('\n', at);
      // A comment on the last line may lack its newline; the count check after the loop still
      // decides.
      if (at == std::string::npos) break;
      continue;
    }
    if (isspace(static_cast<unsigned char>(c))) continue;
    // A byte is two hex digits, the next pair possibly right after it.
    const std::string_view pair = std::string_view(text).substr(at, 2);
    uint64_t value = 0;
    // A 257th byte or a lone digit at the end of the file rejects the whole file.
    if (count == 256 || pair.size() != 2 || common::ParseHexDigits(pair, 0, 255, &value) != common::NumberStatus::kOk) {
      return false;
    }
    read[count++] = static_cast<uint8_t>(value);
    // Skips the pair's second digit; the loop's own step skips the first.
    ++at;
  }
  if (count != 256) return false;
  for (int i = 0; i < 256; ++i) bytes[i] = read[i];
  return true;
}

bool SaveEepromFile(const std::string& path, const uint8_t bytes[256]) {
  // Each process its own temporary name, so that two saving at once do not share one.
  const std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  FILE* f = fopen(temporary.c_str(), "w");
  if (!f) return false;
  fprintf(f, "# The simulated card's 24C02 EEPROM at 0xA0: 256 bytes, 16 to a line.\n");
  for (int i = 0; i < 256; ++i) fprintf(f, "%02x%c", bytes[i], i % 16 == 15 ? '\n' : ' ');
  const bool written = fflush(f) == 0 && !ferror(f);
  // fclose stands first so that it runs even after a failed write: Windows would not move or
  // delete the file while it is open here.
  if (fclose(f) != 0 || !written ||
      !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace sim::card
