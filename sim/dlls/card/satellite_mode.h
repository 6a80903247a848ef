#pragma once
// Satellite mode of the simulated card: the tuner answers from a transponder table instead of
// the results a test sets. On when TRELL_SIM_SATELLITE names a table file, or when a file
// transponders.txt lies next to simcard.dll (as in the demo folder); off otherwise. One card
// per machine: the tuner's state is shared by every program using the card, so a tune in one
// retunes the stream another one receives.
#include <windows.h>

#include <stdint.h>

#include "satellite_tuner.h"
#include "shared_record.h"
#include "transponder_feed.h"

namespace sim {

class SatelliteMode {
 public:
  explicit SatelliteMode(sat::SatelliteTable table);
  void Lock(const void* block);
  void Cancel();
  sat::TunerStatus Status();
  const sat::SatelliteTable& table() const { return tuner_.table(); }
  // The tuner's bytes for the capture hardware: feed.Read with the transponder locked now.
  uint32_t Feed(sat::TransponderFeed& feed, uint8_t* out, uint32_t wanted, uint64_t nowUs);

 private:
  // Takes the state another program left; call under lock_ and a hold of shared_.
  void Sync();

  CRITICAL_SECTION lock_;
  sat::SatelliteTuner tuner_;
  SharedRecord<sat::TunerState> shared_;
};

// The card's satellite, or null in test mode. Read once, on first use.
SatelliteMode* TheSatellite();

}  // namespace sim
