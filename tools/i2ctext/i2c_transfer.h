#pragma once
// i2ctransfer's messages as trelli2c runs them on the card's bus: "w1@0x50 0x10 r8" (the
// register, then eight bytes read from it), "w3@0x50 0x10 0x41 0x42" (bytes written from a
// register on), "r2@0x50" (bytes at the device's current address). The bus moves bytes to and
// from registers, so a message is taken where it means one of these.
#include <cstdint>
#include <string>
#include <vector>

namespace tools::i2ctext {

struct TransferStep {
  enum Kind { kReadFrom, kWriteFrom, kReadCurrent } kind;
  int address;
  uint8_t reg;                 // kReadFrom, kWriteFrom
  std::vector<uint8_t> bytes;  // kWriteFrom: what is written from reg on
  uint32_t count;              // kReadFrom, kReadCurrent: bytes read
};

// words: the messages, an I2CBUS 0 (or i2c-0) before them allowed. False with the refusal,
// naming the form that works, in *error.
bool ParseTransfer(const std::vector<std::string>& words, std::vector<TransferStep>* steps, std::string* error);

}  // namespace tools::i2ctext
