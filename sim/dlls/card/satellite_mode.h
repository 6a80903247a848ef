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

namespace sim {

class SatelliteMode {
 public:
  explicit SatelliteMode(sat::SatelliteTable table);
  void Lock(const void* block);
  void Cancel();
  sat::TunerStatus Status();
  const sat::SatelliteTable& table() const { return tuner_.table(); }
  // The transponder locked now (null while unlocked) and the number of its lock. Transponders
  // live as long as the mode: the table never changes.
  struct Locked {
    const sat::Transponder* transponder;
    uint64_t lockNumber;
  };
  Locked LockedNow();

 private:
  // Takes the state another program left; call under lock_ and a hold of shared_.
  void Sync();

  winsync::CriticalSection lock_;
  sat::SatelliteTuner tuner_;
  SharedRecord<sat::TunerState> shared_;
};

// The card's satellite, or null in test mode. Read once, on first use.
SatelliteMode* TheSatellite();

}  // namespace sim
