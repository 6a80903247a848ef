#pragma once
// The lifecycle lock: one OpenDevice or CloseDevice at a time in the process. Without it two
// closes release the libraries twice, and an open during a close finds a half-closed card.
// It is not the named device mutex: other processes deliver and tune under that one.
//
// Its wait dispatches sent messages (host_wait.h): the open or close holding it may be
// waiting for a delivery whose host callback sends to the waiting thread's window. A message
// so dispatched can bring the host back into OpenDevice or CloseDevice on a thread that
// already holds the lock: that call is nested, and is answered without the lock.

namespace trell {

enum class LifecycleCall { kOpen, kClose };

class LifecycleLock {
 public:
  explicit LifecycleLock(LifecycleCall call);
  ~LifecycleLock();
  LifecycleLock(const LifecycleLock&) = delete;
  LifecycleLock& operator=(const LifecycleLock&) = delete;

  // The calling thread holds the lock for this call.
  bool held() const { return held_; }
  // The calling thread already held it: this call runs inside that thread's own open or
  // close, whose kind outer() gives.
  bool nested() const { return nested_; }
  LifecycleCall outer() const { return outer_; }

 private:
  bool held_ = false;
  bool nested_ = false;
  LifecycleCall outer_ = LifecycleCall::kOpen;
};

// A close nested in this thread's open, done by that open before it returns.
void AskCloseAtEndOfOpen();
bool TakeCloseAsked();

// At unload: the lock's handle goes with the library.
void FreeLifecycleLock();

}  // namespace trell
