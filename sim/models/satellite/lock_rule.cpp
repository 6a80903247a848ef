/*
 * Picks a transponder by comparing intermediate frequencies. The tuned one comes from the
 * oscillator values in the request, the received one from fixed values for the LNB on the
 * transponder's port, so a request with the wrong oscillator value tunes away from its carrier.
 * FindLock filters by port, polarization and symbol rate before it compares distances, and keeps
 * the index of the nearest carrier left.
 */
#include "lock_rule.h"

#include "recorded_sky.h"

namespace sim::satellite {
namespace {

uint32_t Distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// Takes a signed value because the callers' subtractions can go below zero; the range test comes
// before the narrowing, which would turn a negative into a large number.
std::optional<uint32_t> InTunerRange(int64_t ifMHz) {
  if (ifMHz < kIfLowMHz || ifMHz > kIfHighMHz) return std::nullopt;
  return static_cast<uint32_t>(ifMHz);
}

// The tolerance is a share of the carrier's rate, not of the one asked for: a 27500 carrier allows
// 550 either way, so 28050 fits and 28051 does not.
bool SymbolRateFits(uint32_t asked, uint32_t carrier) {
  return uint64_t{Distance(asked, carrier)} * 1000 <= uint64_t{carrier} * kSymbolRateTolerancePerMille;
}

bool PolarizationMatches(uint8_t polarity, Polarization p) {
  return (polarity == 1 && p == Polarization::Vertical) || (polarity == 2 && p == Polarization::Horizontal);
}

}  // namespace

// 27500 ksym/s gives 6875 + 2000 = 8875 kHz; as IFs are whole MHz, a carrier 8 MHz away is in
// range and one 9 MHz away is not.
uint32_t CaptureRangeKHz(uint32_t symbolRateKsps) { return symbolRateKsps / 4 + kLnbDriftKHz; }

std::optional<uint32_t> TunerIfMHz(const LockRequest& r) {
  const int64_t lof = r.highBand ? r.lofHighMHz : r.lofLowMHz;
  const int64_t f = r.frequencyMHz;
  return InTunerRange(r.kuBand ? f - lof : lof - f);
}

std::optional<uint32_t> ReceivedIfMHz(const SatelliteTable& table, const Transponder& t, bool toneOn) {
  const int64_t f = t.frequencyMHz;
  // Ports count from 1, the LNB table from 0.
  switch (table.lnb[t.port - 1]) {
    case LnbType::Universal:
      if (toneOn) {
        if (f < 11700 || f > 12750) return std::nullopt;
        return InTunerRange(f - 10600);
      }
      // 11700 MHz belongs to the high band alone: it arrives at 1100 MHz with the tone on and is
      // not passed with it off.
      if (f < 10700 || f >= 11700) return std::nullopt;
      return InTunerRange(f - 9750);
    case LnbType::CBand:
      if (f < 3400 || f > 4200) return std::nullopt;
      return InTunerRange(5150 - f);
    case LnbType::None:
      break;
  }
  return std::nullopt;
}

std::optional<size_t> FindLock(const SatelliteTable& table, const LockRequest& r) {
  const std::optional<uint32_t> tunerIf = TunerIfMHz(r);
  if (!tunerIf) return std::nullopt;
  const uint64_t rangeKHz = CaptureRangeKHz(r.symbolRateKsps);
  std::optional<size_t> nearest;
  uint32_t nearestMHz = 0;
  for (size_t i = 0; i < table.transponders.size(); ++i) {
    const Transponder& t = table.transponders[i];
    if (!ReceivableByCard(t) || Dark(t) || t.port != r.diseqcPort || !PolarizationMatches(r.polarity, t.polarization)) continue;
    if (!SymbolRateFits(r.symbolRateKsps, t.symbolRateKsps)) continue;
    const std::optional<uint32_t> received = ReceivedIfMHz(table, t, r.highBand != 0);
    if (!received) continue;
    const uint32_t apart = Distance(*received, *tunerIf);
    if (uint64_t{apart} * 1000 > rangeKHz || (nearest && apart >= nearestMHz)) continue;
    nearest = i;
    nearestMHz = apart;
  }
  return nearest;
}

}  // namespace sim::satellite
