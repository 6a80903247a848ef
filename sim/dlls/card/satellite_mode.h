#pragma once
// Satellite mode of the simulated card: the tuner answers from a transponder table instead of
// the results a test sets. On when TRELL_SIM_SATELLITE names a table file, or when a file
// transponders.txt lies next to simcard.dll (as in the demo folder); off otherwise.
#include <windows.h>

#include <stdint.h>

#include "critical_section.h"
#include "satellite_tuner.h"

namespace sim {

class SatelliteMode {
 public:
  explicit SatelliteMode(sat::SatelliteTable table);
  void Lock(const void* block);
  void Cancel();
  sat::TunerStatus Status();
  // The transponder locked now (null while unlocked) and the number of its lock. Transponders
  // live as long as the mode: the table never changes.
  struct Locked {
    const sat::Transponder* transponder;
    uint64_t lockNumber;
  };
  Locked LockedNow();

 private:
  CriticalSection lock_;
  sat::SatelliteTuner tuner_;
};

// The card's satellite, or null in test mode. Read once, on first use.
SatelliteMode* TheSatellite();

}  // namespace sim
