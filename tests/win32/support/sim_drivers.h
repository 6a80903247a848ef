#pragma once
// Puts one build of the simulated driver libraries in place for a test. The test loads
// them from sim/<folder>/ before the plug-in does; the plug-in's LoadLibrary("Hal.dll")
// then finds the module already loaded under that name.
#include <windows.h>

#include <string>
#include <vector>

#include "sim/dlls/card/sim_card.h"

namespace simtest {

// The folder of the test program, with a trailing backslash.
std::string ProgramFolder();

class SimDrivers {
 public:
  // folder: "full", or "without_<Name>" for a build lacking that entry point; an empty
  // folder leaves that library absent.
  SimDrivers(const std::string& halFolder = "full", const std::string& tunerFolder = "full");
  ~SimDrivers();
  SimDrivers(const SimDrivers&) = delete;
  SimDrivers& operator=(const SimDrivers&) = delete;

 private:
  HMODULE hal_ = nullptr;
  HMODULE tuner_ = nullptr;
};

// The names of the driver calls logged since the last SimCard_Reset, in order.
std::vector<std::string> CallNames();
std::vector<SimCall> Calls();

}  // namespace simtest
