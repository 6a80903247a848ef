#include "remote_key_thread.h"

#include "call_log.h"

namespace sim {

RemoteKeyThread::RemoteKeyThread()
    : idle_(CreateEventA(nullptr, TRUE, TRUE, nullptr)), notReporting_(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {
  InitializeCriticalSection(&lock_);
  InitializeConditionVariable(&pressed_);
}

void RemoteKeyThread::Register(KeyCallback callback) {
  EnterCriticalSection(&lock_);
  callback_ = callback;
  LeaveCriticalSection(&lock_);
}

void RemoteKeyThread::Unregister() {
  EnterCriticalSection(&lock_);
  callback_ = nullptr;
  LeaveCriticalSection(&lock_);
  // The key thread took the callback under the lock, so a report still running began before
  // this point; it may be sending to a window of this very thread.
  WaitDispatchingSentMessages(notReporting_);
}

void RemoteKeyThread::Press(uint32_t group, uint32_t code) {
  EnterCriticalSection(&lock_);
  queue_.push_back(KeyPress{group, code});
  ResetEvent(idle_);
  StartLocked();
  WakeConditionVariable(&pressed_);
  LeaveCriticalSection(&lock_);
}

void RemoteKeyThread::WaitUntilIdle() { WaitDispatchingSentMessages(idle_); }

// The thread starts with the first key and runs until the process ends.
void RemoteKeyThread::StartLocked() {
  if (thread_) return;
  thread_ = CreateThread(nullptr, 0, &RemoteKeyThread::Run, this, 0, nullptr);
}

DWORD WINAPI RemoteKeyThread::Run(void* self) {
  static_cast<RemoteKeyThread*>(self)->ReportKeys();
  return 0;
}

void RemoteKeyThread::ReportKeys() {
  EnterCriticalSection(&lock_);
  for (;;) {
    while (queue_.empty()) SleepConditionVariableCS(&pressed_, &lock_, INFINITE);
    const KeyPress key = queue_.front();
    queue_.pop_front();
    const KeyCallback callback = callback_;
    if (callback) ResetEvent(notReporting_);
    LeaveCriticalSection(&lock_);

    if (callback) {
      TheCallLog().Record("RemoteKey", key.group, key.code);
      callback(key.group, key.code);
      TheCallLog().Record("RemoteKeyReturned", key.group, key.code);
    } else {
      TheCallLog().Record("RemoteKeyDropped", key.group, key.code);
    }

    EnterCriticalSection(&lock_);
    if (callback) SetEvent(notReporting_);
    if (queue_.empty()) SetEvent(idle_);
  }
}

RemoteKeyThread& TheRemoteKeyThread() {
  // Never destroyed: the key thread may still wait on it while the process ends.
  static RemoteKeyThread* keys = new RemoteKeyThread;
  return *keys;
}

void WaitDispatchingSentMessages(HANDLE event) {
  for (;;) {
    // Anything but "a message was sent" ends the wait: the event is set, or the wait failed.
    if (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0 + 1) return;
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace sim
