#pragma once
// The folder simcard.dll was loaded from, with a trailing backslash: files the simulated card
// finds beside itself (a transponder table, the EEPROM's contents) switch on its demo roles.
#include <string>

namespace sim::card {

std::string SimCardFolder();

}  // namespace sim::card
