// The commands that only read the bus: detect, dump, get, backup.
#include <stdio.h>

#include <string>

#include "bus_session.h"
#include "commands.h"
#include "common/files.h"
#include "common/program_text.h"
#include "tools/i2ctext/eeprom_backup.h"
#include "tools/i2ctext/i2c_text.h"

namespace trelli2c {
namespace {

bool Answered(void* library, int address) { return static_cast<I2cLibrary*>(library)->Probe(address); }

// What became of the file named when the backup failed.
std::string Outcome(const std::string& path) {
  return path + (common::FileExists(path) ? " kept as it was" : " not written");
}

}  // namespace

int RunDetect(const Arguments& a) {
  if (a.listBuses) {
    // i2cdetect -l's columns: the bus, its kind, its name, the adapter's kind.
    common::Print(stdout, "i2c-0\ti2c       \tthe card's I2C bus (I2C.dll)\tI2C adapter\n");
    return ExitCode::kOk;
  }
  if (a.first > a.last) {
    common::Print(stderr, "trelli2c: FIRST 0x%02x is above LAST 0x%02x\nThe form: %s\n", a.first, a.last,
                  "trelli2c detect [-a] [-l] [0] [FIRST LAST]");
    return ExitCode::kUsage;
  }
  I2cLibrary i2c;
  if (const int opened = OpenBus(a, i2c); opened != ExitCode::kOk) return opened;
  common::Puts(tools::i2ctext::DetectGrid(&Answered, &i2c, a.first, a.last).c_str(), stdout);
  return ExitCode::kOk;
}

int RunDump(const Arguments& a) {
  I2cLibrary i2c;
  if (const int opened = OpenBus(a, i2c); opened != ExitCode::kOk) return opened;
  uint8_t bytes[256] = {};
  bool rowRead[16] = {};
  bool any = false;
  for (int row = a.first / 16; row <= a.last / 16; ++row) {
    rowRead[row] = i2c.ReadRegisters(a.address, static_cast<uint8_t>(row * 16), bytes + row * 16, 16);
    any |= rowRead[row];
  }
  if (!any) {
    common::Print(stderr, "trelli2c: no answer from 0x%02x\n", a.address);
    return ExitCode::kNoAnswer;
  }
  common::Puts(tools::i2ctext::DumpTable(bytes, rowRead, a.first, a.last).c_str(), stdout);
  return ExitCode::kOk;
}

int RunGet(const Arguments& a) {
  I2cLibrary i2c;
  if (const int opened = OpenBus(a, i2c); opened != ExitCode::kOk) return opened;
  uint8_t value = 0;
  if (!a.hasReg) {
    if (!i2c.ReadCurrent(a.address, &value)) {
      common::Print(stderr, "trelli2c: no answer from 0x%02x reading at its current address\n", a.address);
      return ExitCode::kNoAnswer;
    }
  } else if (!i2c.ReadRegisters(a.address, a.reg, &value, 1)) {
    common::Print(stderr, "trelli2c: no answer from 0x%02x reading register 0x%02x\n", a.address, a.reg);
    return ExitCode::kNoAnswer;
  }
  common::Print(stdout, "0x%02x\n", value);
  return ExitCode::kOk;
}

// The new backup is made beside the file before the bus is touched, so that an unwritable path
// costs no bus time, and takes the file's place only once it is whole on the disk: a failed
// read or a full disk leaves the backup the file held before.
int RunBackup(const Arguments& a) {
  common::ReplacingFile out;
  if (!out.Open(a.file)) {
    common::Print(stderr, "trelli2c: %s; %s\n", out.error().c_str(), Outcome(a.file).c_str());
    return ExitCode::kFile;
  }
  I2cLibrary i2c;
  const int bus = OpenBus(a, i2c);
  if (bus != ExitCode::kOk) return bus;
  uint8_t bytes[256] = {};
  bool rowRead[16] = {};
  ReadAll(i2c, a.address, bytes, rowRead);
  for (int row = 0; row < 16; ++row) {
    if (rowRead[row]) continue;
    out.Abandon();
    common::Print(stderr, "trelli2c: no answer from 0x%02x reading registers 0x%02x-0x%02x; %s\n", a.address, row * 16,
                  row * 16 + 15, Outcome(a.file).c_str());
    return ExitCode::kNoAnswer;
  }
  const std::string text = tools::i2ctext::EepromBackupText(bytes, a.address);
  if (!out.Write(text.data(), text.size()) || !out.Commit()) {
    common::Print(stderr, "trelli2c: %s; %s\n", out.error().c_str(), Outcome(a.file).c_str());
    return ExitCode::kFile;
  }
  common::Print(stdout, "backup: 256 bytes of 0x%02x written to %s\n", a.address, a.file.c_str());
  return ExitCode::kOk;
}

}  // namespace trelli2c
