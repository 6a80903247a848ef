// The commands that write the bus and read back what they wrote: set, restore.
#include <stdio.h>

#include <string>

#include "bus_session.h"
#include "commands.h"
#include "common/files.h"
#include "common/program_text.h"
#include "tools/i2ctext/eeprom_backup.h"

namespace trelli2c {

// The value is settled first, merged with the register's old bits when a mask was given, then
// written, read back and compared. Each stage has its own message, so the user can tell whether
// the register was changed before the failure.
int RunSet(const Arguments& a) {
  I2cLibrary i2c;
  if (const int opened = OpenBus(a, i2c); opened != ExitCode::kOk) return opened;
  uint8_t value = a.value;
  if (a.hasMask) {
    // As i2cset -m: the bits outside the mask keep what the register holds.
    uint8_t old = 0;
    if (!i2c.ReadRegisters(a.address, a.reg, &old, 1)) {
      common::Print(stderr, "trelli2c: no answer from 0x%02x reading register 0x%02x for -m; nothing written\n", a.address,
                    a.reg);
      return ExitCode::kNoAnswer;
    }
    // With old 0xa5, mask 0x0f and VALUE 0x3c, the register gives 0xa0 and VALUE gives 0x0c, so
    // 0xac is written.
    value = static_cast<uint8_t>((old & ~a.mask) | (a.value & a.mask));
  }
  if (!i2c.WriteRegister(a.address, a.reg, value)) {
    common::Print(stderr, "trelli2c: no answer from 0x%02x writing register 0x%02x\n", a.address, a.reg);
    return ExitCode::kNoAnswer;
  }
  uint8_t back = 0;
  // By now the write has been answered, so a failure here leaves the register possibly changed.
  // The message says so, though the exit code is the same as for a failed write.
  if (!i2c.ReadRegisters(a.address, a.reg, &back, 1)) {
    common::Print(stderr, "trelli2c: 0x%02x written, but no answer from 0x%02x reading register 0x%02x back\n", value,
                  a.address, a.reg);
    return ExitCode::kNoAnswer;
  }
  // The comparison is with the merged value, not a.value, which under a mask may differ from what
  // was sent.
  if (back != value) {
    // i2cset's words, so that scripts written for it read ours.
    common::Print(stderr, "trelli2c: Warning - data mismatch - wrote 0x%02x, read back 0x%02x\n", value, back);
    return ExitCode::kMismatch;
  }
  common::Print(stdout, "Value 0x%02x written, readback matched\n", value);
  return ExitCode::kOk;
}

// The whole file is read and checked before the bus is touched: a bad backup, or one of
// another device, writes nothing.
int RunRestore(const Arguments& a) {
  std::string text;
  if (!common::ReadWholeFile(a.file, &text)) {
    common::Print(stderr, "trelli2c: cannot read %s\n", a.file.c_str());
    return ExitCode::kFile;
  }
  tools::i2ctext::EepromBackup backup;
  std::string error;
  if (!tools::i2ctext::ParseEepromBackup(text, &backup, &error)) {
    common::Print(stderr, "trelli2c: %s: %s\n", a.file.c_str(), error.c_str());
    return ExitCode::kFile;
  }
  // An empty refusal means go ahead. The force flag is handed over rather than tested here, so
  // RestoreRefusal decides what it may override.
  const std::string refusal = tools::i2ctext::RestoreRefusal(backup, a.address, a.force);
  if (!refusal.empty()) {
    common::Print(stderr, "trelli2c: %s: %s\n", a.file.c_str(), refusal.c_str());
    return ExitCode::kFile;
  }
  const uint8_t* image = backup.bytes;
  I2cLibrary i2c;
  if (const int opened = OpenBus(a, i2c); opened != ExitCode::kOk) return opened;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  // Registers go up from 0, so on a failure reg is also the number of bytes already written; the
  // rest keep their old contents.
  for (int reg = 0; reg < 256; ++reg) {
    if (!i2c.WriteRegister(a.address, static_cast<uint8_t>(reg), image[reg])) {
      common::Print(stderr, "trelli2c: no answer from 0x%02x writing register 0x%02x; %d of 256 bytes restored\n",
                    a.address, reg, reg);
      return ExitCode::kNoAnswer;
    }
  }
  uint8_t back[256] = {};
  bool rowRead[16] = {};
  // The read back comes after all the writes, as a separate pass. Its success is kept per row of
  // 16 registers: register 0x2a is covered by rowRead[2].
  ReadAll(i2c, a.address, back, rowRead);
  for (int reg = 0; reg < 256; ++reg) {
    // The row flag must be tested before the byte: back starts as zeros, and an unread row would
    // otherwise pass as a match where the image holds 0x00, or be reported as a mismatch
    // elsewhere. The first bad register ends the check.
    if (!rowRead[reg / 16]) {
      common::Print(stderr, "trelli2c: no answer from 0x%02x reading register 0x%02x back\n", a.address, reg);
      return ExitCode::kNoAnswer;
    }
    if (back[reg] != image[reg]) {
      common::Print(stderr, "trelli2c: Warning - data mismatch at register 0x%02x - wrote 0x%02x, read back 0x%02x\n", reg,
                    image[reg], back[reg]);
      return ExitCode::kMismatch;
    }
  }
  common::Print(stdout, "restore: 256 bytes of %s written to 0x%02x, readback matched\n", a.file.c_str(), a.address);
  return ExitCode::kOk;
}

}  // namespace trelli2c
