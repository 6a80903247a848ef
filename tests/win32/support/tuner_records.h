#pragma once
// The host's tuning records and the tuner library's lock block, laid out byte by byte as
// each side writes them, independent of the plug-in's own declarations.
#include <windows.h>

#include <array>
#include <stdint.h>
#include <string>

#include "common/views/host_contract.h"
#include "common/views/lock_block.h"

namespace simtest {

using Block = std::array<uint8_t, common::views::lock_block::kSize>;

// A TuneRequest: packed, frequency at 8, polarity at 12, symbol rate at 13, LOF at 17. Every
// other byte holds junk that the plug-in must not read.
struct TuneRequest {
  uint8_t bytes[common::views::host_contract::tune_request::kSize];
};
TuneRequest MakeTuneRequest(int32_t frequencyKHz, uint8_t polarity, int32_t symbolRate, int32_t lofKHz);

// The lock block the tuner library should see; reserved bytes and the last two are 0.
using common::views::lock_block::LockFields;
Block BlockBytes(const LockFields& f);
std::string Hex(const Block& block);

// A DiseqcMessage with `length` at 4 and the four message bytes from 5 on.
struct DiseqcMessage {
  uint8_t bytes[12];
};
DiseqcMessage MakeDiseqc(uint8_t length, uint8_t command, uint8_t data);

// The named device mutex is free: another thread can take it at once.
bool DeviceMutexIsFree();

}  // namespace simtest
