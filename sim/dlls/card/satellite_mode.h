#pragma once
// Satellite mode of the simulated card: the tuner answers from a transponder table instead of
// the results a test sets. On when TRELL_SIM_SATELLITE names a table file, or when a file
// transponders.txt lies next to simcard.dll (as in the demo folder); off otherwise. One card
// per machine: the tuner's state is shared by every program using the card, so a tune in one
// retunes the stream another one receives.
#include <windows.h>

#include <stdint.h>

#include "common/win32/critical_section.h"
#include "sim/models/satellite/satellite_tuner.h"
#include "shared_record.h"

namespace sim::card {

class SatelliteMode {
 public:
  explicit SatelliteMode(sim::satellite::SatelliteTable table);
  void Lock(const void* block);
  void Cancel();
  sim::satellite::TunerStatus Status();
  const sim::satellite::SatelliteTable& table() const { return tuner_.table(); }
  // The transponder locked now (null while unlocked) and the number of its lock. Transponders
  // live as long as the mode: the table never changes.
  struct Locked {
    const sim::satellite::Transponder* transponder;
    uint64_t lockNumber;
  };
  Locked LockedNow();

 private:
  // Takes the state another program left; call under lock_ and a hold of shared_.
  void Sync();

  common::win32::CriticalSection lock_;
  sim::satellite::SatelliteTuner tuner_;
  SharedRecord<sim::satellite::TunerState> shared_;
};

// The card's satellite, or null in test mode. Read once, on first use.
SatelliteMode* TheSatellite();

}  // namespace sim::card
