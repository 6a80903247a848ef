#pragma once
// A mutex held for one scope, and the check other users make: can a thread of its own take
// a named mutex at once?
#include <windows.h>

#include <thread>

namespace simtest {

// Waits for the mutex; holds it until the scope ends when the wait got it (free, or
// abandoned by a thread that ended owning it).
class MutexHold {
 public:
  explicit MutexHold(HANDLE mutex, DWORD timeoutMs = INFINITE)
      : mutex_(mutex), wait_(WaitForSingleObject(mutex, timeoutMs)) {}
  ~MutexHold() {
    if (held()) ReleaseMutex(mutex_);
  }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;
  DWORD wait() const { return wait_; }
  bool held() const { return wait_ == WAIT_OBJECT_0 || wait_ == WAIT_ABANDONED; }

 private:
  HANDLE mutex_;
  DWORD wait_;
};

// What a wait of 0 ms on the named mutex gives on a thread of its own, which gives the mutex
// back at once; WAIT_FAILED when no such mutex exists.
inline DWORD WaitFromAnotherThread(const char* name) {
  DWORD wait = WAIT_FAILED;
  std::thread other([&] {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
    if (!mutex) return;
    wait = MutexHold(mutex, 0).wait();
    CloseHandle(mutex);
  });
  other.join();
  return wait;
}
inline bool NamedMutexIsFree(const char* name) { return WaitFromAnotherThread(name) == WAIT_OBJECT_0; }

// Another user of a named mutex (another process, a stuck delivery): a thread of its own takes
// it, and holds it from the constructor's return until LetGo or the end of the scope.
class HeldElsewhere {
 public:
  explicit HeldElsewhere(const char* name)
      : taken_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), letGo_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    holder_ = std::thread([this, name] {
      HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
      {
        MutexHold hold(mutex);
        SetEvent(taken_);
        WaitForSingleObject(letGo_, INFINITE);
      }
      CloseHandle(mutex);
    });
    WaitForSingleObject(taken_, INFINITE);
  }
  ~HeldElsewhere() {
    LetGo();
    CloseHandle(taken_);
    CloseHandle(letGo_);
  }
  HeldElsewhere(const HeldElsewhere&) = delete;
  HeldElsewhere& operator=(const HeldElsewhere&) = delete;
  void LetGo() {
    SetEvent(letGo_);
    if (holder_.joinable()) holder_.join();
  }

 private:
  HANDLE taken_;
  HANDLE letGo_;
  std::thread holder_;
};

}  // namespace simtest
