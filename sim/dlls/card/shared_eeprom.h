#pragma once
// The EEPROM's contents as one card has them for every program on the machine: the bytes in
// a shared record, filled from the contents file by the first program, and written back to
// the file as soon as a write changes them. Each program's EEPROM model takes the others'
// writes before its next bus call and publishes its own right after the call that made them,
// byte by byte, so that two programs writing at once both keep what they wrote.
#include <stdint.h>

#include <memory>
#include <string>

#include "sim/models/bus/eeprom.h"
#include "shared_record.h"

namespace sim::card {

struct SharedEepromBytes {
  uint32_t filled;      // 0 until the first program has read the file
  uint32_t generation;  // counts the writes published
  uint8_t bytes[256];
};

class SharedEeprom {
 public:
  // The file TRELL_SIM_EEPROM names, or eeprom.txt beside simcard.dll; null when the file
  // cannot be read (tests: an erased EEPROM of the process's own).
  static std::unique_ptr<SharedEeprom> ForContentsFile(sim::bus::Eeprom& eeprom);

  // Around every bus call: the others' writes in, this program's out.
  void TakeOthersWrites(sim::bus::Eeprom& eeprom);
  void PublishWrites(sim::bus::Eeprom& eeprom);

 private:
  SharedEeprom(const std::string& path, const uint8_t fileBytes[256], sim::bus::Eeprom& eeprom);
  void TakeShared(sim::bus::Eeprom& eeprom);

  std::string path_;
  SharedRecord<SharedEepromBytes> shared_;
  uint8_t seen_[256];  // what the model held after the last exchange
  uint32_t generation_ = 0;
};

}  // namespace sim::card
