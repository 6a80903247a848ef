#include "tuner_records.h"

#include <stdio.h>
#include <string.h>

#include <thread>

namespace simtest {
namespace {

void Put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TuneRequest MakeTuneRequest(int32_t frequencyKHz, uint8_t polarity, int32_t symbolRate, int32_t lofKHz) {
  TuneRequest r;
  memset(r.bytes, 0xEE, sizeof r.bytes);
  Put32(r.bytes + 8, static_cast<uint32_t>(frequencyKHz));
  r.bytes[12] = polarity;
  Put32(r.bytes + 13, static_cast<uint32_t>(symbolRate));
  Put32(r.bytes + 17, static_cast<uint32_t>(lofKHz));
  return r;
}

Block BlockBytes(const LockFields& f) {
  Block b{};
  Put32(&b[0], f.frequencyMHz);
  Put32(&b[4], f.symbolRateKsps);
  Put32(&b[8], f.switchMHz);
  Put32(&b[12], f.lofHighMHz);
  Put32(&b[16], f.lofLowMHz);
  b[24] = f.diseqcPort;
  b[25] = f.kuBand;
  b[26] = f.highBand;
  b[29] = f.polarity;
  return b;
}

std::string Hex(const Block& block) {
  std::string s;
  char byte[4];
  for (size_t i = 0; i < block.size(); ++i) {
    snprintf(byte, sizeof byte, i % 4 == 3 ? "%02X " : "%02X", block[i]);
    s += byte;
  }
  return s;
}

DiseqcMessage MakeDiseqc(uint8_t length, uint8_t command, uint8_t data) {
  DiseqcMessage m;
  memset(m.bytes, 0xDD, sizeof m.bytes);
  m.bytes[4] = length;
  m.bytes[5] = 0xE0;  // framing: command from the master, no reply
  m.bytes[6] = 0x10;  // address: any LNB or switch
  m.bytes[7] = command;
  m.bytes[8] = data;
  return m;
}

bool DeviceMutexIsFree() {
  bool taken = false;
  std::thread other([&] {
    HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, "DM1105_DM1105_Mutex");
    if (!m) return;
    taken = WaitForSingleObject(m, 0) == WAIT_OBJECT_0;
    if (taken) ReleaseMutex(m);
    CloseHandle(m);
  });
  other.join();
  return taken;
}

}  // namespace simtest
