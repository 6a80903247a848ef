// info: the plug-in's identification record, the card's capabilities and status, and what the
// card's EEPROM says of itself when I2C.dll can read it.
#include <string.h>

#include <string>
#include <variant>

#include "card_session.h"
#include "cli_options.h"
#include "commands.h"
#include "common/program_text.h"
#include "info_result.h"
#include "tools/i2ctext/eeprom_identity.h"
#include "tools/trelli2c/i2c_library.h"

namespace trellhost {
namespace {

struct InfoCommand {
  Output out;
};

// The texts are the host's fixed 256-byte fields; never read past them.
std::string FieldText(const char* field) { return std::string(field, strnlen(field, 256)); }

// The EEPROM's identity over I2C.dll's hardware transfer, 16 bytes a read as i2cdump does, or
// why it cannot be read.
std::variant<tools::i2ctext::EepromIdentity, std::string> ReadIdentity() {
  trelli2c::I2cLibrary i2c;
  std::string why;
  if (!i2c.Load(&why)) return why;
  uint8_t bytes[48] = {};
  for (unsigned at = 0; at < sizeof bytes; at += 16) {
    if (!i2c.ReadRegisters(tools::i2ctext::kEepromAddress7Bit, static_cast<uint8_t>(at), bytes + at, 16)) {
      return std::string("the EEPROM at 0x50 did not answer");
    }
  }
  return tools::i2ctext::ReadEepromIdentity(bytes);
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
  InfoResult r;
  uint8_t record[24] = {};
  if (host.ops().GetCaps(record) != 0) {
    common::Print(stderr, "trellhost: GetCaps failed on an open card\n");
    return kExitDevice;
  }
  r.device = FieldText(info.deviceName);
  r.contact = FieldText(info.authorContact);
  const uint32_t codes[4] = {info.infoCode1, info.infoCode2, info.infoCode3, info.infoCode4};
  memcpy(r.infoCodes, codes, sizeof codes);
  memcpy(r.capabilityBytes, record, 8);
  memcpy(r.capabilityValues, record + 8, 16);
  r.eeprom = ReadIdentity();
  r.openChecks[0] = host.ops().OpenCheckA(0);
  r.openChecks[1] = host.ops().OpenCheckB();
  r.fixedStatuses[0] = host.ops().FixedStatusA();
  r.fixedStatuses[1] = host.ops().FixedStatusB();
  if (cmd.out.json) {
    common::Print(stdout, "%s\n", InfoJson(r).dump().c_str());
  } else {
    common::Puts(InfoText(r), stdout);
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
