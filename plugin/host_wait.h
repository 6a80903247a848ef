#pragma once
// Waits of a host thread inside the plug-in: a close for calls that other threads make into
// it (a key sent to the host window, a packet handed to the host), an open or close for its
// turn. What is waited for may itself wait for this thread: the key's SendMessage for the
// host's window procedure, a host packet callback that sends to its own window. So these
// waits dispatch the messages sent to the waiting thread's windows meanwhile.
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace trell {

// Calls of one kind in progress, counted in and out by the calling threads. Entering and
// leaving cost one atomic step each and never a system call: packets pass here at full
// stream rate.
class CallsInProgress {
 public:
  void Enter() { count_.fetch_add(1); }
  void Leave() { count_.fetch_sub(1); }
  bool None() const { return count_.load() == 0; }

 private:
  std::atomic<int32_t> count_{0};
};

// Counts one call for the length of a scope.
class CountedCall {
 public:
  explicit CountedCall(CallsInProgress& calls) : calls_(calls) { calls_.Enter(); }
  ~CountedCall() { calls_.Leave(); }
  CountedCall(const CountedCall&) = delete;
  CountedCall& operator=(const CountedCall&) = delete;

 private:
  CallsInProgress& calls_;
};

// Handles the messages other threads have sent to this thread's windows so far. Posted
// messages stay queued.
void DispatchSentMessages();

// Returns once no call of the kind is in progress, dispatching sent messages meanwhile.
void WaitUntilNoneInProgress(const CallsInProgress& calls);

// Waits for the event, dispatching sent messages meanwhile. True once the event is signalled
// (an auto-reset event is then taken); false when the wait itself failed.
bool WaitForEventDispatchingSentMessages(HANDLE event);

}  // namespace trell
