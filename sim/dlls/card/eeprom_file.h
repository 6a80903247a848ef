#pragma once
// The simulated EEPROM's contents kept in a text file beside simcard.dll, so that, like the
// real part, it keeps what was written from one program to the next. The file holds 256
// bytes as hexadecimal pairs separated by white space; '#' starts a comment to the line end.
#include <string>

#include "eeprom.h"

namespace sim {

// Fills the EEPROM from the file; false, leaving it as it was, when the file cannot be read
// or does not hold exactly 256 bytes.
bool LoadEepromFile(const std::string& path, simbus::Eeprom& eeprom);

// Writes the EEPROM's 256 bytes to the file, 16 to a line.
bool SaveEepromFile(const std::string& path, const simbus::Eeprom& eeprom);

}  // namespace sim
