#pragma once
// The close's waits dispatch messages sent to the closing thread's windows, so a host window
// procedure may run inside CloseDevice and call OpenDevice or CloseDevice there (a power key
// handled while the close waits for that key). Such calls answer at once instead of acting
// on a card half closed.
#include <windows.h>

#include <atomic>

namespace trell {

// Marks the calling thread as the one closing the card, for the length of a scope.
class CloseInProgress {
 public:
  CloseInProgress() { closingThread_.store(GetCurrentThreadId()); }
  ~CloseInProgress() { closingThread_.store(0); }
  CloseInProgress(const CloseInProgress&) = delete;
  CloseInProgress& operator=(const CloseInProgress&) = delete;

  // True inside a close that the calling thread is running.
  static bool OnThisThread() { return closingThread_.load() == GetCurrentThreadId(); }

 private:
  static std::atomic<DWORD> closingThread_;
};

}  // namespace trell
