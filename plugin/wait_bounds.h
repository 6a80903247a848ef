#pragma once
// How long host threads wait inside the plug-in for what may be running the host's own code,
// and how long a close waits for the graph. Every one is finite: a host thread blocks without
// a bound only inside a driver call.
#include <windows.h>

namespace trell {

// The graph's own stop: after StopWhenReady, Stopped is asked for in steps of kStopPollMs, at
// most kStopPolls times, before the graph is stopped outright (capture_graph.cpp).
constexpr DWORD kStopPollMs = 50;
constexpr int kStopPolls = 60;
constexpr DWORD kStopPollTotalMs = kStopPollMs * kStopPolls;

// What a close gives the graph's thread to stop and release the graph: its whole stop poll,
// then as long again for the outright Stop and the release. Beyond it the graph's thread
// finishes alone, and the next open waits for it as long (kEarlierGraphMs).
constexpr DWORD kGraphCloseMs = kStopPollTotalMs + kStopPollTotalMs / 2 + 500;
static_assert(kGraphCloseMs > kStopPollTotalMs, "a close must outwait the graph's own stop poll");

// An open right after a close waits that long for the earlier graph to stop.
constexpr DWORD kEarlierGraphMs = kGraphCloseMs;

// How long Tune, GetSignal and a close wait for "DM1105_DM1105_Mutex" while it is held by
// something other than this process's own tunes and signal readings: a delivery in the host's
// packet callback (which may be waiting for the very thread that waits), or another process.
// A tune or reading of this process holding it is driver time: the bound starts again after it.
constexpr DWORD kHostHoldMs = 1000;
// How often that wait looks at who holds the mutex.
constexpr DWORD kHoldLookMs = 50;
static_assert(kHoldLookMs < kHostHoldMs, "the holder must be looked at within the bound");

// How long SetPacketCallback waits for the packet callback it replaces to return.
constexpr DWORD kCallbackReturnMs = kHostHoldMs;

// The close's pause between the last lock block and CancelLock, as the driver expects.
constexpr DWORD kCloseLockPauseMs = 100;

// The longest a close blocks its thread, driver calls aside, once it holds the lifecycle lock.
constexpr DWORD kCloseWorstMs = kHostHoldMs + kCloseLockPauseMs + kGraphCloseMs;
static_assert(kCloseWorstMs < 10000, "a close must end well within a host's patience");

}  // namespace trell
