#include "remote_key_thread.h"

#include "call_log.h"

// Calls callback(group, code) in the C form and returns how many argument bytes the callee
// removed itself: 0 for a C-form callback, 8 for one that removes its own arguments. The
// stack is put right either way, so a wrong convention shows in the log instead of as a
// corrupted key thread.
extern "C" uint32_t SimCallKeyCallback(void* callback, uint32_t group, uint32_t code);
asm(".text\n"
    ".globl _SimCallKeyCallback\n"
    "_SimCallKeyCallback:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  movl %esp, %ebx\n"     // the stack before the arguments
    "  pushl 16(%ebp)\n"      // code
    "  pushl 12(%ebp)\n"      // group
    "  call *8(%ebp)\n"
    "  leal 8(%esp), %eax\n"  // where the caller's removal of 8 bytes would leave it
    "  subl %ebx, %eax\n"
    "  movl %ebx, %esp\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n");

namespace sim::card {

RemoteKeyThread::RemoteKeyThread()
    : idle_(CreateEventA(nullptr, TRUE, TRUE, nullptr)), notReporting_(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {
  InitializeConditionVariable(&pressed_);
}

void RemoteKeyThread::Register(KeyCallback callback) {
  common::win32::SectionHold hold(lock_);
  callback_ = callback;
}

void RemoteKeyThread::Unregister() {
  {
    common::win32::SectionHold hold(lock_);
    callback_ = nullptr;
  }
  // The key thread took the callback under the lock, so a report still running began before
  // this point; it may be sending to a window of this very thread.
  switch (unregisterKind_.load()) {
    case SIM_KEY_UNREGISTER_WAITS:
      WaitForSingleObject(notReporting_, INFINITE);
      break;
    case SIM_KEY_UNREGISTER_RETURNS:
      break;
    default:
      WaitDispatchingSentMessages(notReporting_);
  }
}

void RemoteKeyThread::SetUnregisterKind(uint32_t kind) { unregisterKind_.store(kind); }

void RemoteKeyThread::Press(uint32_t group, uint32_t code) {
  common::win32::SectionHold hold(lock_);
  queue_.push_back(KeyPress{group, code});
  ResetEvent(idle_);
  StartLocked();
  WakeConditionVariable(&pressed_);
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
  common::win32::SectionHold hold(lock_);
  for (;;) {
    while (queue_.empty()) SleepConditionVariableCS(&pressed_, lock_.native(), INFINITE);
    const KeyPress key = queue_.front();
    queue_.pop_front();
    const KeyCallback callback = callback_;
    if (callback) ResetEvent(notReporting_);
    {
      // The callback runs without the lock: it may press, register or unregister.
      common::win32::SectionLetGo letGo(lock_);
      Report(key, callback);
    }
    if (callback) SetEvent(notReporting_);
    if (queue_.empty()) SetEvent(idle_);
  }
}

void RemoteKeyThread::Report(KeyPress key, KeyCallback callback) {
  if (!callback) {
    TheCallLog().Record("RemoteKeyDropped", key.group, key.code);
    return;
  }
  TheCallLog().Record("RemoteKey", key.group, key.code);
  inCallback_.store(true);
  const uint32_t removedByCallee = SimCallKeyCallback(reinterpret_cast<void*>(callback), key.group, key.code);
  inCallback_.store(false);
  TheCallLog().Record("RemoteKeyReturned", key.group, key.code, removedByCallee);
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

}  // namespace sim::card
