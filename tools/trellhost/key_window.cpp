/*
 * Runs a message-only window on a thread of its own and turns remote-key messages into a queue
 * that another thread reads. Start creates the thread and returns once the window exists or has
 * failed. Procedure then queues each command under lock_ and signals arrived_, and WaitCommand
 * takes commands out on the reader's side.
 */
#include "key_window.h"

namespace trellhost {
namespace {

constexpr UINT kRemoteKeyMessage = 0x543;
constexpr char kClassName[] = "TrellHostKeys";

}  // namespace

KeyWindow::KeyWindow() {
  arrived_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

KeyWindow::~KeyWindow() {
  if (thread_) {
    // WM_QUIT makes GetMessageA return 0, so Loop ends and destroys the window on the thread that
    // created it, as Windows requires. The events are closed only after that thread is gone,
    // because Loop and Procedure signal them.
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  CloseHandle(ready_);
  CloseHandle(arrived_);
}

bool KeyWindow::Start() {
  if (thread_) return window_ != nullptr;
  thread_ = CreateThread(nullptr, 0, &Loop, this, 0, &threadId_);
  if (!thread_) return false;
  WaitForSingleObject(ready_, INFINITE);
  return window_ != nullptr;
}

DWORD WINAPI KeyWindow::Loop(LPVOID param) {
  KeyWindow* self = static_cast<KeyWindow*>(param);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &Procedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);
  self->window_ = CreateWindowExA(0, kClassName, "trellhost", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
  if (self->window_) SetWindowLongPtrA(self->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  SetEvent(self->ready_);
  if (!self->window_) return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  DestroyWindow(self->window_);
  return 0;
}

LRESULT CALLBACK KeyWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRemoteKeyMessage) return DefWindowProcA(window, message, wParam, lParam);
  // The window keeps its owner as a number, as Windows keeps every window's user data.
  KeyWindow* self = reinterpret_cast<KeyWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));  // NOLINT(performance-no-int-to-ptr)
  {
    common::win32::SectionHold hold(self->lock_);
    self->commands_.push_back(static_cast<uint32_t>(lParam));
  }
  SetEvent(self->arrived_);
  return 0;
}

bool KeyWindow::TakeCommand(uint32_t* command) {
  common::win32::SectionHold hold(lock_);
  if (commands_.empty()) return false;
  *command = commands_.front();
  commands_.pop_front();
  return true;
}

bool KeyWindow::WaitCommand(DWORD timeoutMs, uint32_t* command) {
  const DWORD start = GetTickCount();
  for (;;) {
    // The queue is checked before each wait, since two commands queued close together may leave
    // arrived_ signalled only once.
    if (TakeCommand(command)) return true;
    // Unsigned subtraction stays right when the tick count wraps: start 0xFFFFFFF0 and now 0x10
    // give 32 ms.
    const DWORD waited = GetTickCount() - start;
    if (waited >= timeoutMs) return false;
    WaitForSingleObject(arrived_, timeoutMs - waited);
  }
}

}  // namespace trellhost
