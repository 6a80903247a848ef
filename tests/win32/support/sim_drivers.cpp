/*
 * Loads the simulated Hal.dll and TunerS.dll from the folders a test picks, holds them until
 * SimDrivers is destroyed, and copies the driver call log out for the tests. A library that was
 * asked for but cannot be loaded ends the program.
 */
#include "sim_drivers.h"

#include <stdio.h>
#include <stdlib.h>

namespace simtest {

std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  // Keeps the trailing backslash; if there is none at all, npos + 1 is 0 and the result is empty.
  return s.substr(0, s.find_last_of('\\') + 1);
}

static HMODULE LoadSim(const std::string& folder, const char* dll) {
  if (folder.empty()) return nullptr;
  // Built from the program's folder rather than the current directory, which a test may change:
  // "full" and Hal.dll give ..\sim\full\Hal.dll below it.
  std::string path = ProgramFolder() + "..\\sim\\" + folder + "\\" + dll;
  HMODULE m = LoadLibraryA(path.c_str());
  if (!m) {
    fprintf(stderr, "cannot load %s (error %lu)\n", path.c_str(), GetLastError());
    abort();
  }
  return m;
}

SimDrivers::SimDrivers(const std::string& halFolder, const std::string& tunerFolder)
    : hal_(LoadSim(halFolder, "Hal.dll")), tuner_(LoadSim(tunerFolder, "TunerS.dll")) {
  // Runs after both loads, so the test starts with an empty call log.
  SimCard_Reset();
}

SimDrivers::~SimDrivers() {
  if (hal_) FreeLibrary(hal_);
  if (tuner_) FreeLibrary(tuner_);
}

std::vector<SimCall> Calls() {
  std::vector<SimCall> calls(SimCard_CallCount());
  for (size_t i = 0; i < calls.size(); ++i) SimCard_GetCall(static_cast<int>(i), &calls[i]);
  return calls;
}

std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const SimCall& c : Calls()) names.push_back(c.name);
  return names;
}

}  // namespace simtest
