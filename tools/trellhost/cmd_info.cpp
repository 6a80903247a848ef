// info: the plug-in's identification record, the card's capabilities and status, and what the
// card's EEPROM says of itself when I2C.dll can read it.
#include <string.h>

#include "card_session.h"
#include "cli_options.h"
#include "commands.h"
#include "common/program_text.h"
#include "tools/i2ctext/eeprom_identity.h"
#include "tools/trelli2c/i2c_library.h"

namespace trellhost {
namespace {

struct InfoCommand {
  Output out;
};

// The texts are the host's fixed 256-byte fields; never read past them.
std::string FieldText(const char* field) { return std::string(field, strnlen(field, 256)); }

// The EEPROM's identity over I2C.dll's hardware transfer, 16 bytes a read as i2cdump does;
// the reason in *why when it cannot be read.
bool ReadIdentity(tools::i2ctext::EepromIdentity* id, std::string* why) {
  trelli2c::I2cLibrary i2c;
  if (!i2c.Load(why)) return false;
  uint8_t bytes[48] = {};
  for (unsigned at = 0; at < sizeof bytes; at += 16) {
    if (!i2c.ReadRegisters(tools::i2ctext::kEepromAddress7Bit, static_cast<uint8_t>(at), bytes + at, 16)) {
      *why = "the EEPROM at 0x50 did not answer";
      return false;
    }
  }
  *id = tools::i2ctext::ReadEepromIdentity(bytes);
  return true;
}

struct Caps {
  uint8_t bytes[8];
  uint32_t values[4];
};

nlohmann::json InfoJson(const InterfaceInfo& info, const Caps& caps, PluginHost& host, bool eepromRead,
                        const tools::i2ctext::EepromIdentity& id, const std::string& why) {
  nlohmann::json j = {
      {"device", FieldText(info.deviceName)},
      {"contact", FieldText(info.authorContact)},
      {"info_codes", {info.infoCode1, info.infoCode2, info.infoCode3, info.infoCode4}},
      {"capability_bytes", std::vector<int>(caps.bytes, caps.bytes + 8)},
      {"capability_values", std::vector<uint32_t>(caps.values, caps.values + 4)},
      {"open_check", {host.ops().OpenCheckA(0), host.ops().OpenCheckB()}},
      {"fixed_status", {host.ops().FixedStatusA(), host.ops().FixedStatusB()}},
  };
  j["eeprom"] = eepromRead ? nlohmann::json{{"tag", id.tag}, {"serial", id.serial}, {"mac", id.mac}}
                           : nlohmann::json{{"error", why}};
  return j;
}

void PrintInfo(const InterfaceInfo& info, const Caps& caps, PluginHost& host, bool eepromRead,
               const tools::i2ctext::EepromIdentity& id, const std::string& why) {
  common::Print(stdout, "device:            %s\n", FieldText(info.deviceName).c_str());
  common::Print(stdout, "contact:           %s\n", FieldText(info.authorContact).c_str());
  common::Print(stdout, "info codes 1-4:    0x%08X 0x%08X %u %u\n", info.infoCode1, info.infoCode2, info.infoCode3, info.infoCode4);
  common::Print(stdout, "capability bytes:  ");
  for (int i = 0; i < 8; ++i) common::Print(stdout, "[%d]=%u%s", i, caps.bytes[i], i < 7 ? " " : "\n");
  common::Print(stdout, "capability values: [0]=%u [1]=%u [2]=%u [3]=%u\n", caps.values[0], caps.values[1], caps.values[2],
         caps.values[3]);
  const int32_t a = host.ops().OpenCheckA(0), b = host.ops().OpenCheckB();
  common::Print(stdout, "open checks:       %d %d (%s)\n", a, b, a == 0 && b == 0 ? "open" : "not open");
  common::Print(stdout, "fixed statuses:    %d %d\n", host.ops().FixedStatusA(), host.ops().FixedStatusB());
  if (eepromRead) {
    common::Print(stdout, "eeprom tag:        %s\n", id.tag.empty() ? "(blank)" : id.tag.c_str());
    common::Print(stdout, "eeprom serial:     %s\n", id.serial.empty() ? "(blank)" : id.serial.c_str());
    common::Print(stdout, "eeprom MAC:        %s\n", id.mac.empty() ? "(blank)" : id.mac.c_str());
  } else {
    common::Print(stdout, "eeprom:            not read: %s\n", why.c_str());
  }
}

int Run(InfoCommand& cmd) {
  CardSession card;
  PluginHost& host = card.host();
  if (!host.Load()) {
    common::Print(stderr, "trellhost: %s\n", host.error().c_str());
    return kExitDevice;
  }
  InterfaceInfo info;
  if (!host.ReadInfo(&info)) {
    common::Print(stderr, "trellhost: DeviceGetInterfaceInfo failed\n");
    return kExitDevice;
  }
  const int opened = card.Open("info", cmd.out.take);
  if (opened != kExitOk) return opened;
  Caps caps;
  uint8_t record[24] = {};
  if (host.ops().GetCaps(record) != 0) {
    common::Print(stderr, "trellhost: GetCaps failed on an open card\n");
    return kExitDevice;
  }
  memcpy(caps.bytes, record, 8);
  memcpy(caps.values, record + 8, 16);
  tools::i2ctext::EepromIdentity id;
  std::string why;
  const bool eepromRead = ReadIdentity(&id, &why);
  if (cmd.out.json) {
    common::Print(stdout, "%s\n", InfoJson(info, caps, host, eepromRead, id, why).dump().c_str());
  } else {
    PrintInfo(info, caps, host, eepromRead, id, why);
  }
  return kExitOk;
}

}  // namespace

void AddInfo(CLI::App& app, int* exitCode) {
  static InfoCommand cmd;
  CLI::App* sub = app.add_subcommand("info", "the plug-in's identification, the card's capabilities and EEPROM");
  sub->footer(
      "Loads the plug-in, prints its identification record, opens the card and prints its\n"
      "capabilities record, then reads the card's EEPROM (0x50) through I2C.dll: tag, serial, MAC.\n\n" +
      ExitCodesText("info"));
  AddOutputOptions(sub, &cmd.out, true);
  sub->callback([exitCode] { *exitCode = Run(cmd); });
}

}  // namespace trellhost
