#pragma once
// What the simulated demodulator locks to: the tuner turns the 32-byte LockTuner block into
// an intermediate frequency, the port's LNB turns each transponder into one, and the two must
// meet with the same polarization and symbol rate. The demodulator is DVB-S with QPSK only: a
// DVB-S2 or 8PSK transponder never locks.
#include <cstdint>
#include <optional>

#include "transponder_table.h"
#include "views/lock_block.h"

namespace sat {

// The LockTuner block as the tuner library reads it, by its own offsets.
using LockRequest = lockview::LockFields;
using lockview::ReadLockBlock;

// Tolerances of the demodulator's search.
constexpr uint32_t kFrequencyToleranceMHz = 4;
constexpr uint32_t kSymbolRateTolerancePerMille = 20;
// The tuner's input range.
constexpr uint32_t kIfLowMHz = 950;
constexpr uint32_t kIfHighMHz = 2150;

// The IF the tuner tunes to for a block: Ku LNB f - LOF, C-band LOF - f, with the LOF the
// band asks for; nothing when it falls outside the tuner's input range.
std::optional<uint32_t> TunerIfMHz(const LockRequest& request);

// The IF at which a transponder reaches the tuner through its port's LNB with the 22 kHz tone
// on or off; nothing when that LNB does not pass it.
std::optional<uint32_t> ReceivedIfMHz(const SatelliteTable& table, const Transponder& t, bool toneOn);

// The index of the transponder the block locks to, if any.
std::optional<size_t> FindLock(const SatelliteTable& table, const LockRequest& request);

}  // namespace sat
