/*
 * Builds the byte records that tests hand to the plug-in and the lock block they expect the tuner
 * library to receive, placing fields at the offsets given by the shared views. It also prints a
 * block as hex for failure messages and checks the device mutex.
 */
#include "tuner_records.h"

#include "mutex_hold.h"

#include <stdio.h>
#include <string.h>


namespace simtest {
TuneRequest MakeTuneRequest(int32_t frequencyKHz, uint8_t polarity, int32_t symbolRate, int32_t lofKHz) {
  namespace at = common::views::host_contract::tune_request;
  TuneRequest r;
  // Bytes that no field covers stay 0xEE, so a read outside the fields gives a conspicuous value
  // instead of 0.
  memset(r.bytes, 0xEE, sizeof r.bytes);
  common::views::lock_block::WriteU32(r.bytes + at::kFrequencyKHz, static_cast<uint32_t>(frequencyKHz));
  r.bytes[at::kPolarity] = polarity;
  common::views::lock_block::WriteU32(r.bytes + at::kSymbolRate, static_cast<uint32_t>(symbolRate));
  common::views::lock_block::WriteU32(r.bytes + at::kLofKHz, static_cast<uint32_t>(lofKHz));
  return r;
}

Block BlockBytes(const LockFields& f) {
  // Zeroed first, so bytes that WriteLockFields does not set are 0.
  Block b{};
  common::views::lock_block::WriteLockFields(f, b.data());
  return b;
}

std::string Hex(const Block& block) {
  std::string s;
  char byte[4];
  for (size_t i = 0; i < block.size(); ++i) {
    // A space follows every fourth byte: the bytes 01 02 03 04 05 print as "01020304 05".
    snprintf(byte, sizeof byte, i % 4 == 3 ? "%02X " : "%02X", block[i]);
    s += byte;
  }
  return s;
}

DiseqcMessage MakeDiseqc(uint8_t length, uint8_t command, uint8_t data) {
  namespace at = common::views::host_contract::diseqc_message;
  DiseqcMessage m;
  memset(m.bytes, 0xDD, sizeof m.bytes);
  m.bytes[at::kLength] = length;
  m.bytes[at::kFraming] = 0xE0;  // command from the master, no reply
  m.bytes[at::kAddress] = 0x10;  // any LNB or switch
  m.bytes[at::kCommand] = command;
  m.bytes[at::kData] = data;
  return m;
}

// Tried from another thread because the owner of a mutex can take it again, and would wrongly see
// it as free.
bool DeviceMutexIsFree() { return NamedMutexIsFree("DM1105_DM1105_Mutex"); }

}  // namespace simtest
