#pragma once
// Every COM object of the server is counted while it lives, for tests to see that a graph
// left nothing behind; the server itself stays loaded while any lives.
#include <atomic>

#include "sim/dlls/card/sim_card.h"

namespace sim::filters {

extern std::atomic<long> serverLocks;

// Keeps the server loaded from construction to destruction.
struct ServerLock {
  ServerLock() { ++serverLocks; }
  ~ServerLock() { --serverLocks; }
  ServerLock(const ServerLock&) = delete;
  ServerLock& operator=(const ServerLock&) = delete;
};

// A member of every object of the graph: counts it from construction to destruction.
struct LiveCount {
  LiveCount() { SimFilters_ObjectMade(); }
  ~LiveCount() { SimFilters_ObjectGone(); }
  LiveCount(const LiveCount&) = delete;
  LiveCount& operator=(const LiveCount&) = delete;

  ServerLock server;
};

}  // namespace sim::filters
