#pragma once
// info's result, one record: the plug-in's identification, the card's capabilities and
// status, and what its EEPROM says of itself; as labelled lines or as one JSON object.
#include <nlohmann/json.hpp>

#include <stdint.h>

#include <string>
#include <variant>

#include "tools/i2ctext/eeprom_identity.h"

namespace trellhost {

struct InfoResult {
  std::string device;   // the identification record's texts
  std::string contact;
  uint32_t infoCodes[4] = {};
  uint8_t capabilityBytes[8] = {};  // the capabilities record
  uint32_t capabilityValues[4] = {};
  int32_t openChecks[2] = {};  // 0 0: open
  int32_t fixedStatuses[2] = {};
  // Its identity, or why it could not be read.
  std::variant<tools::i2ctext::EepromIdentity, std::string> eeprom;
};

std::string InfoText(const InfoResult& info);
nlohmann::json InfoJson(const InfoResult& info);

}  // namespace trellhost
