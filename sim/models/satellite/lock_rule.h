#pragma once
// What the simulated demodulator locks to: the tuner turns the 32-byte LockTuner block into
// an intermediate frequency, the port's LNB turns each transponder into one, and the
// demodulator searches around the tuned IF for a carrier of the polarization and symbol rate
// asked for. The demodulator is DVB-S with QPSK only: a DVB-S2 or 8PSK transponder never locks,
// nor does one whose recording cannot be played (no carrier: nothing is uplinked).
#include <cstdint>
#include <optional>

#include "transponder_table.h"
#include "common/views/lock_block.h"

namespace sim::satellite {

// The LockTuner block as the tuner library reads it, by its own offsets.
using LockRequest = common::views::lock_block::LockFields;
using common::views::lock_block::ReadLockBlock;

// The demodulator's search, as a DVB-S demodulator's data sheet gives it. Its derotator pulls
// in a carrier up to a quarter of the symbol rate from the tuned IF (the reach of a carrier
// loop clocked at the symbol rate), widened by what the LNB's oscillator may have drifted. Of
// the carriers in that range it locks the nearest one whose symbol rate its timing loop can
// follow: within 2 % of the one asked for; a carrier of another rate is passed over. So a
// 27.5 Msym/s transponder is found 8 MHz off, and a 2.2 Msym/s one only within 2.5 MHz, short
// of its neighbour 3 MHz away.
constexpr uint32_t kLnbDriftKHz = 2000;
constexpr uint32_t kSymbolRateTolerancePerMille = 20;
// The half-width of the search around the tuned IF, for a symbol rate in ksym/s.
uint32_t CaptureRangeKHz(uint32_t symbolRateKsps);
// The tuner's input range.
constexpr uint32_t kIfLowMHz = 950;
constexpr uint32_t kIfHighMHz = 2150;

// The IF the tuner tunes to for a block: Ku LNB f - LOF, C-band LOF - f, with the LOF the
// band asks for; nothing when it falls outside the tuner's input range.
std::optional<uint32_t> TunerIfMHz(const LockRequest& request);

// The IF at which a transponder reaches the tuner through its port's LNB with the 22 kHz tone
// on or off; nothing when that LNB does not pass it.
std::optional<uint32_t> ReceivedIfMHz(const SatelliteTable& table, const Transponder& t, bool toneOn);

// The index of the transponder the block locks to, if any: the nearest in the capture range
// (of two as near, the first in the table).
std::optional<size_t> FindLock(const SatelliteTable& table, const LockRequest& request);

}  // namespace sim::satellite
