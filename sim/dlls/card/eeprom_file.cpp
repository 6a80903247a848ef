#include "eeprom_file.h"

#include <windows.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

namespace sim::card {

bool LoadEepromFile(const std::string& path, uint8_t bytes[256]) {
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return false;
  uint8_t read[256];
  int count = 0;
  bool valid = true;
  for (int c = fgetc(f); c != EOF && valid; c = fgetc(f)) {
    if (c == '#') {
      while (c != EOF && c != '\n') c = fgetc(f);
      continue;
    }
    if (isspace(c)) continue;
    const int low = fgetc(f);
    char pair[3] = {static_cast<char>(c), static_cast<char>(low), 0};
    char* end = nullptr;
    const unsigned long value = strtoul(pair, &end, 16);
    valid = isxdigit(c) && low != EOF && isxdigit(low) && end == pair + 2 && count < 256;
    if (valid) read[count++] = static_cast<uint8_t>(value);
  }
  (void)fclose(f);  // a file only read: its close loses nothing
  if (!valid || count != 256) return false;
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
  if (fclose(f) != 0 || !written ||
      !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace sim::card
