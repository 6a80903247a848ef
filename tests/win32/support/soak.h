#pragma once
// Bounded figures for the everyday test run, long ones for `make soak` (TRELL_SOAK=1).
#include <stdlib.h>

namespace simtest {

inline bool SoakRun() {
  const char* soak = getenv("TRELL_SOAK");
  return soak && soak[0] == '1';
}

// The quick figure normally, the long one in a soak run.
inline int SoakScaled(int quick, int soak) { return SoakRun() ? soak : quick; }

}  // namespace simtest
