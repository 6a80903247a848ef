// The commands that only read the bus: detect, dump, get, backup.
#include <stdio.h>

#include <string>

#include "bus_session.h"
#include "commands.h"
#include "tools/i2ctext/eeprom_backup.h"
#include "tools/i2ctext/i2c_text.h"

namespace trelli2c {
namespace {

bool Answered(void* library, int address) { return static_cast<I2cLibrary*>(library)->Probe(address); }

}  // namespace

int RunDetect(const Arguments& a) {
  if (a.listBuses) {
    // i2cdetect -l's columns: the bus, its kind, its name, the adapter's kind.
    printf("i2c-0\ti2c       \tthe card's I2C bus (I2C.dll)\tI2C adapter\n");
    return ExitCode::kOk;
  }
  if (a.first > a.last) {
    fprintf(stderr, "trelli2c: FIRST 0x%02x is above LAST 0x%02x\nThe form: %s\n", a.first, a.last,
            "trelli2c detect [-a] [-l] [0] [FIRST LAST]");
    return ExitCode::kUsage;
  }
  I2cLibrary i2c;
  if (const int opened = OpenBus(a, i2c); opened != ExitCode::kOk) return opened;
  fputs(tools::i2ctext::DetectGrid(&Answered, &i2c, a.first, a.last).c_str(), stdout);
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
    fprintf(stderr, "trelli2c: no answer from 0x%02x\n", a.address);
    return ExitCode::kNoAnswer;
  }
  fputs(tools::i2ctext::DumpTable(bytes, rowRead, a.first, a.last).c_str(), stdout);
  return ExitCode::kOk;
}

int RunGet(const Arguments& a) {
  I2cLibrary i2c;
  if (const int opened = OpenBus(a, i2c); opened != ExitCode::kOk) return opened;
  uint8_t value = 0;
  if (!a.hasReg) {
    if (!i2c.ReadCurrent(a.address, &value)) {
      fprintf(stderr, "trelli2c: no answer from 0x%02x reading at its current address\n", a.address);
      return ExitCode::kNoAnswer;
    }
  } else if (!i2c.ReadRegisters(a.address, a.reg, &value, 1)) {
    fprintf(stderr, "trelli2c: no answer from 0x%02x reading register 0x%02x\n", a.address, a.reg);
    return ExitCode::kNoAnswer;
  }
  printf("0x%02x\n", value);
  return ExitCode::kOk;
}

// The file is made before the bus is touched, so that an unwritable path costs no bus time,
// and removed again when the read fails, so that no partial backup stays.
int RunBackup(const Arguments& a) {
  FILE* out = fopen(a.file.c_str(), "wb");
  if (!out) {
    fprintf(stderr, "trelli2c: cannot write %s\n", a.file.c_str());
    return ExitCode::kFile;
  }
  I2cLibrary i2c;
  uint8_t bytes[256] = {};
  bool rowRead[16] = {};
  int failed = -1;
  const int bus = OpenBus(a, i2c);
  const bool opened = bus == ExitCode::kOk;
  if (opened) {
    ReadAll(i2c, a.address, bytes, rowRead);
    for (int row = 0; row < 16 && failed < 0; ++row) failed = rowRead[row] ? -1 : row;
  }
  const std::string text = tools::i2ctext::EepromBackupText(bytes, a.address);
  const bool written = opened && failed < 0 && fwrite(text.data(), 1, text.size(), out) == text.size();
  if (fclose(out) != 0 || !written) {
    (void)remove(a.file.c_str());  // a part written is not left behind; there may be none
    if (!opened) return bus;
    if (failed >= 0) {
      fprintf(stderr, "trelli2c: no answer from 0x%02x reading registers 0x%02x-0x%02x; %s not written\n", a.address,
              failed * 16, failed * 16 + 15, a.file.c_str());
      return ExitCode::kNoAnswer;
    }
    fprintf(stderr, "trelli2c: cannot write %s\n", a.file.c_str());
    return ExitCode::kFile;
  }
  printf("backup: 256 bytes of 0x%02x written to %s\n", a.address, a.file.c_str());
  return ExitCode::kOk;
}

}  // namespace trelli2c
