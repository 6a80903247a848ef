/*
 * Creates a message-only window whose procedure records messages, marks them in the card's log and
 * then calls the test's handler. The procedure runs on the thread that created the window, and
 * only while that thread handles sent messages, so a test waiting for one must pump with
 * DispatchSentMessagesUntil. WaitForMessageSentHere merely detects a pending message and leaves it
 * unhandled.
 */
#include "host_window.h"

#include <stdio.h>
#include <stdlib.h>

#include "sim/dlls/card/sim_card.h"

namespace simtest {
namespace {

constexpr char kClassName[] = "TrellTestHostWindow";

void RegisterClassOnce() {
  static bool registered = [] {
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;  // replaced per window below
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = kClassName;
    // Room for the owning HostWindow pointer, stored at offset 0 of each window.
    c.cbWndExtra = sizeof(void*);
    return RegisterClassA(&c) != 0;
  }();
  (void)registered;
}

}  // namespace

bool WaitForMessageSentHere(DWORD timeoutMs) {
  for (DWORD waited = 0;; waited += 1) {
    // The high word tells what is in the queue now; the low word would tell only what arrived
    // since the last check.
    if (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) return true;
    if (waited >= timeoutMs) return false;
    Sleep(1);
  }
}

bool DispatchSentMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 0x20, or 32 ms.
    if (GetTickCount() - start >= timeoutMs) return false;
    MSG m;
    // Peeking is what runs the window procedures for pending sent messages; the filter leaves
    // posted ones in the queue, and m is not needed.
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    Sleep(1);
  }
  return true;
}

HostWindow::HostWindow() {
  RegisterClassOnce();
  window_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!window_) {
    fprintf(stderr, "cannot create the host window (error %lu)\n", GetLastError());
    abort();
  }
  // The pointer must be in place before the procedure is switched, because Procedure follows it
  // without a null check.
  SetWindowLongPtrA(window_, 0, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HostWindow::Procedure));
}

HostWindow::~HostWindow() { DestroyWindow(window_); }

LRESULT CALLBACK HostWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER && message < 0x8000) {
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(window, 0));
    const WindowMessage received{message, wParam, lParam, GetCurrentThreadId()};
    // Recorded and marked before the handler runs, so a handler already finds its own message in
    // received().
    self->received_.push_back(received);
    char mark[32];
    snprintf(mark, sizeof mark, "window %x %lx %lx", message, static_cast<unsigned long>(wParam),
             static_cast<unsigned long>(lParam));
    SimCard_Mark(mark);
    if (self->handler_) self->handler_(received);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace simtest
