/*
 * Stores bytes behind one pointer that reads and writes share and advance.
 */
#include "eeprom.h"

#include <string.h>

namespace sim::bus {

void Eeprom::Erase() {
  memset(memory_, 0xFF, sizeof memory_);
  pointer_ = 0;
  awaitingWordAddress_ = false;
}

// A read leaves pointer_ alone: writing just 0x10, then reading, returns memory_[0x10] first.
void Eeprom::Begin(bool read) { awaitingWordAddress_ = !read; }

bool Eeprom::WriteByte(uint8_t byte) {
  if (awaitingWordAddress_) {
    pointer_ = byte;
    awaitingWordAddress_ = false;
  } else {
    memory_[pointer_++] = byte;
  }
  return true;
}

uint8_t Eeprom::ReadByte() { return memory_[pointer_++]; }

}  // namespace sim::bus
