#pragma once
// i2c-tools' words that mean the same on the card, taken out of a trelli2c command line
// before it is parsed: the I2CBUS before the address (0 or i2c-0, the card's one bus) and the
// MODE letter b after the registers of get, set and dump (trelli2c moves bytes). Another bus,
// another mode or i2cdetect's -q and -F are refused, saying what trelli2c does instead.
#include <string>
#include <vector>

namespace tools::i2ctext {

// words: the command line after the program's name. False with the refusal in *error.
bool TakeI2cToolsWords(std::vector<std::string>* words, std::string* error);

}  // namespace tools::i2ctext
