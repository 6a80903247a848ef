#pragma once
// Every COM object of the server is counted while it lives, for tests to see that a graph
// left nothing behind; the server itself stays loaded while any lives.
#include <atomic>

#include "sim_card.h"

namespace simfilters {

extern std::atomic<long> serverLocks;

// A member of every object: counts it from construction to destruction.
struct LiveCount {
  LiveCount() {
    ++serverLocks;
    SimFilters_ObjectMade();
  }
  ~LiveCount() {
    SimFilters_ObjectGone();
    --serverLocks;
  }
  LiveCount(const LiveCount&) = delete;
  LiveCount& operator=(const LiveCount&) = delete;
};

}  // namespace simfilters
