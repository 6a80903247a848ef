#include "satellite_stream.h"

#include <windows.h>

#include <memory>

#include "card_clock.h"
#include "satellite_mode.h"
#include "sim_card.h"
#include "stream_source.h"
#include "sim/models/satellite/transponder_feed.h"

namespace sim::card {
namespace {

// A DMA block of the card: not a whole number of packets, so samples cut packets anywhere.
constexpr uint32_t kSampleBytes = 16384;

// TRELL_SIM_STREAM_PACE=fast: as fast as the graph takes the bytes.
sim::satellite::Pace PaceFromEnvironment() {
  char value[16];
  const DWORD n = GetEnvironmentVariableA("TRELL_SIM_STREAM_PACE", value, sizeof value);
  return n > 0 && n < sizeof value && lstrcmpiA(value, "fast") == 0 ? sim::satellite::Pace::Fast : sim::satellite::Pace::RealTime;
}

class SatelliteStream : public StreamSource {
 public:
  SatelliteStream(SatelliteMode& satellite, sim::satellite::Pace pace) : satellite_(satellite), feed_(satellite.table(), pace) {}
  // Called under the capture feed's lock, so the feed needs no lock of its own.
  uint32_t Read(uint8_t* out, uint32_t wanted) override {
    const SatelliteMode::Locked now = satellite_.LockedNow();
    return feed_.Read(out, wanted, now.transponder, now.lockNumber, NowUs());
  }

 private:
  SatelliteMode& satellite_;
  sim::satellite::TransponderFeed feed_;
};

}  // namespace

void SetSatelliteStreamPassMode(unsigned mode) {
  SatelliteMode* satellite = TheSatellite();
  if (!satellite) return;
  if (mode != 1) {
    InstallStreamSource(nullptr);
    return;
  }
  SetSampleSizes(SIM_SAMPLES_FIXED, kSampleBytes, kSampleBytes, 0);
  InstallStreamSource(std::unique_ptr<StreamSource>(new SatelliteStream(*satellite, PaceFromEnvironment())));
}

}  // namespace sim::card
