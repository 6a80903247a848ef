// transfer: i2ctransfer's messages, each run as the bus step it means; what is read is printed
// as i2ctransfer prints it, one line per read.
#include <stdio.h>

#include <string>
#include <vector>

#include "bus_session.h"
#include "commands.h"
#include "common/program_text.h"
#include "tools/i2ctext/i2c_transfer.h"

namespace trelli2c {
namespace {

using tools::i2ctext::TransferStep;

// The separator depends on whether line is still empty, so 0x10 and 0xff give "0x10 0xff" with no
// space at either end. The longest cell, " 0xff", takes five characters and a terminator, which
// fits in the eight.
void PrintBytes(const std::vector<uint8_t>& bytes) {
  std::string line;
  char cell[8];
  for (uint8_t b : bytes) {
    snprintf(cell, sizeof cell, "%s0x%02x", line.empty() ? "" : " ", b);
    line += cell;
  }
  common::Print(stdout, "%s\n", line.c_str());
}

// One step; false with the message printed when the device did not answer.
bool RunStep(I2cLibrary& i2c, const TransferStep& s) {
  std::vector<uint8_t> bytes(s.count);
  switch (s.kind) {
    case TransferStep::kReadFrom:
      if (!i2c.ReadRegisters(s.address, s.reg, bytes.data(), s.count)) {
        common::Print(stderr, "trelli2c: no answer from 0x%02x reading %u bytes from register 0x%02x\n", s.address, s.count,
                      s.reg);
        return false;
      }
      PrintBytes(bytes);
      return true;
    case TransferStep::kReadCurrent:
      // One bus read per byte, with no register sent: successive bytes come only from the device
      // moving its own address on. Nothing is printed until all have arrived, so a failure part
      // way drops those already read.
      for (uint32_t i = 0; i < s.count; ++i) {
        if (!i2c.ReadCurrent(s.address, &bytes[i])) {
          common::Print(stderr, "trelli2c: no answer from 0x%02x reading at its current address\n", s.address);
          return false;
        }
      }
      PrintBytes(bytes);
      return true;
    case TransferStep::kWriteFrom:
      for (size_t i = 0; i < s.bytes.size(); ++i) {
        // The cast wraps the register within a byte: from 0xff the next one is 0x00. Each byte is
        // a write of its own, so on a failure the earlier ones stay written and i is their number.
        const uint8_t reg = static_cast<uint8_t>(s.reg + i);
        if (!i2c.WriteRegister(s.address, reg, s.bytes[i])) {
          common::Print(stderr, "trelli2c: no answer from 0x%02x writing register 0x%02x; %zu of %zu bytes written\n",
                        s.address, reg, i, s.bytes.size());
          return false;
        }
      }
      return true;
  }
  // Reached only by a kind outside the three cases.
  return false;
}

}  // namespace

int RunTransfer(const Arguments& a) {
  std::vector<TransferStep> steps;
  std::string error;
  // Every message is parsed before the bus is opened, so a mistake in the last one still runs none
  // of them.
  if (!tools::i2ctext::ParseTransfer(a.messages, &steps, &error)) {
    common::Print(stderr, "trelli2c: %s\n", error.c_str());
    return ExitCode::kUsage;
  }
  I2cLibrary i2c;
  if (const int opened = OpenBus(a, i2c); opened != ExitCode::kOk) return opened;
  for (const TransferStep& s : steps) {
    // The first failed step ends the run. Steps before it are not undone: their writes stand and
    // their reads are already printed.
    if (!RunStep(i2c, s)) return ExitCode::kNoAnswer;
  }
  return ExitCode::kOk;
}

}  // namespace trelli2c
