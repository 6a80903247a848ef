/*
 * Gets a command onto the card's I2C bus and reads a device's registers. OpenBus claims the card
 * before it loads the library, so a refused claim ends the command with the library not loaded.
 * ReadAll then reads through the library that OpenBus made ready.
 */
#include "bus_session.h"

#include <stdio.h>

#include <string>

#include "common/program_text.h"
#include "tools/card_use/card_claim.h"

namespace trelli2c {

int OpenBus(const Arguments& a, I2cLibrary& i2c) {
  // Held until the process ends: the bus is ours for the whole command.
  static tools::card_use::CardClaim claim;
  if (!claim.Claim("trelli2c " + a.command, a.take)) {
    // An error text means the claim itself failed; an empty one means another holder has the card.
    if (!claim.error().empty()) {
      common::Print(stderr, "trelli2c: %s\n", claim.error().c_str());
      return ExitCode::kLibrary;
    }
    common::Print(stderr, "trelli2c: the card is in use by %s: the bus is not touched; --take uses it all the same\n",
                  tools::card_use::HolderText(claim.holder()).c_str());
    return ExitCode::kInUse;
  }
  std::string error;
  if (!i2c.Load(&error) || (a.gpio && !i2c.UseGpio(&error))) {
    common::Print(stderr, "trelli2c: %s\n", error.c_str());
    return ExitCode::kLibrary;
  }
  return ExitCode::kOk;
}

bool ReadAll(I2cLibrary& i2c, int address, uint8_t bytes[256], bool rowRead[16]) {
  bool any = false;
  for (int row = 0; row < 16; ++row) {
    // A failed row does not end the loop; rowRead tells which 16 bytes count.
    rowRead[row] = i2c.ReadRegisters(address, static_cast<uint8_t>(row * 16), bytes + row * 16, 16);
    any |= rowRead[row];
  }
  return any;
}

}  // namespace trelli2c
