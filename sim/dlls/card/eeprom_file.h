#pragma once
// The simulated EEPROM's contents kept in a text file (beside simcard.dll, or the file
// TRELL_SIM_EEPROM names), so that, like the real part, it keeps what was written from one
// program to the next. The file holds 256 bytes as hexadecimal pairs separated by white
// space; '#' starts a comment to the line end.
#include <stdint.h>

#include <string>

namespace sim::card {

// Reads the 256 bytes; false, leaving bytes as they were, when the file cannot be read or
// does not hold exactly 256 bytes.
bool LoadEepromFile(const std::string& path, uint8_t bytes[256]);

// Writes the 256 bytes, 16 to a line, to a file of its own beside the path and then puts it
// in the path's place in one step, so that a reader finds the old contents or the new ones,
// never a part.
bool SaveEepromFile(const std::string& path, const uint8_t bytes[256]);

}  // namespace sim::card
