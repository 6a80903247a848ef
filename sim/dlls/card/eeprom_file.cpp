#include "eeprom_file.h"

#include <ctype.h>
#include <stdio.h>

namespace sim {

bool LoadEepromFile(const std::string& path, simbus::Eeprom& eeprom) {
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return false;
  uint8_t bytes[256];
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
    if (valid) bytes[count++] = static_cast<uint8_t>(value);
  }
  fclose(f);
  if (!valid || count != 256) return false;
  for (int i = 0; i < 256; ++i) eeprom.Poke(static_cast<uint8_t>(i), bytes[i]);
  return true;
}

bool SaveEepromFile(const std::string& path, const simbus::Eeprom& eeprom) {
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return false;
  fprintf(f, "# The simulated card's 24C02 EEPROM at 0xA0: 256 bytes, 16 to a line.\n");
  for (int i = 0; i < 256; ++i) fprintf(f, "%02x%c", eeprom.Peek(static_cast<uint8_t>(i)), i % 16 == 15 ? '\n' : ' ');
  return fclose(f) == 0;
}

}  // namespace sim
