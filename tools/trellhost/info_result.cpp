/*
 * Renders one InfoResult either as labelled lines or as a JSON object. Both forms branch on what
 * the eeprom variant holds: an identity, or else a string telling why there is none. The text adds
 * a verdict on the open checks and marks blank fields, while the JSON passes the values on as they
 * are.
 */
#include "info_result.h"

#include <stdio.h>

#include <vector>

namespace trellhost {
namespace {

// Values start at column 19. The longest label, "capability values:", has 18 characters; resize
// would cut one longer than 19.
std::string Line(const char* label, const std::string& value) {
  std::string line = label;
  line.resize(19, ' ');
  return line + value + "\n";
}

// Text only: in the JSON an empty field stays an empty string.
std::string OrBlank(const std::string& field) { return field.empty() ? "(blank)" : field; }

// The first two codes are shown in hex, the last two in decimal.
std::string InfoCodesText(const uint32_t codes[4]) {
  char text[64];
  snprintf(text, sizeof text, "0x%08X 0x%08X %u %u", codes[0], codes[1], codes[2], codes[3]);
  return text;
}

// Values 5 and 7 give "[0]=5 [1]=7". The caller's count must not exceed the array.
template <typename T>
std::string Indexed(const T* values, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " [" : "[") + std::to_string(i) + "]=" + std::to_string(values[i]);
  return text;
}

}  // namespace

std::string InfoText(const InfoResult& r) {
  // Open needs both checks to be zero; any other value in either reads as "(not open)".
  const bool open = r.openChecks[0] == 0 && r.openChecks[1] == 0;
  std::string text = Line("device:", r.device) + Line("contact:", r.contact) +
                     Line("info codes 1-4:", InfoCodesText(r.infoCodes)) +
                     Line("capability bytes:", Indexed(r.capabilityBytes, 8)) +
                     Line("capability values:", Indexed(r.capabilityValues, 4)) +
                     Line("open checks:", std::to_string(r.openChecks[0]) + " " + std::to_string(r.openChecks[1]) +
                                              (open ? " (open)" : " (not open)")) +
                     Line("fixed statuses:", std::to_string(r.fixedStatuses[0]) + " " + std::to_string(r.fixedStatuses[1]));
  if (const auto* id = std::get_if<tools::i2ctext::EepromIdentity>(&r.eeprom)) {
    return text + Line("eeprom tag:", OrBlank(id->tag)) + Line("eeprom serial:", OrBlank(id->serial)) +
           Line("eeprom MAC:", OrBlank(id->mac));
  }
  return text + Line("eeprom:", "not read: " + std::get<std::string>(r.eeprom));
}

nlohmann::json InfoJson(const InfoResult& r) {
  nlohmann::json j = {
      {"device", r.device},
      {"contact", r.contact},
      {"info_codes", std::vector<uint32_t>(r.infoCodes, r.infoCodes + 4)},
      {"capability_bytes", std::vector<int>(r.capabilityBytes, r.capabilityBytes + 8)},
      {"capability_values", std::vector<uint32_t>(r.capabilityValues, r.capabilityValues + 4)},
      {"open_check", std::vector<int32_t>(r.openChecks, r.openChecks + 2)},
      {"fixed_status", std::vector<int32_t>(r.fixedStatuses, r.fixedStatuses + 2)},
  };
  if (const auto* id = std::get_if<tools::i2ctext::EepromIdentity>(&r.eeprom)) {
    j["eeprom"] = {{"tag", id->tag}, {"serial", id->serial}, {"mac", id->mac}};
  } else {
    // "eeprom" is an object in both cases, so a reader tells them apart by the "error" key.
    j["eeprom"] = {{"error", std::get<std::string>(r.eeprom)}};
  }
  return j;
}

}  // namespace trellhost
