#pragma once
// The host window that receives remote-key commands (message 0x543), owned by a thread of its
// own that runs the message loop, so that a key arrives while the main thread waits in a tune.
#include <windows.h>

#include <stdint.h>

#include <deque>

#include "common/win32/critical_section.h"

namespace trellhost {

class KeyWindow {
 public:
  KeyWindow();
  ~KeyWindow();
  KeyWindow(const KeyWindow&) = delete;
  KeyWindow& operator=(const KeyWindow&) = delete;

  bool Start();
  HWND handle() const { return window_; }
  // Waits up to timeoutMs for the next host command; false when none came.
  bool WaitCommand(DWORD timeoutMs, uint32_t* command);

 private:
  bool TakeCommand(uint32_t* command);
  static DWORD WINAPI Loop(LPVOID self);
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HANDLE thread_ = nullptr;
  HANDLE ready_ = nullptr;
  HANDLE arrived_ = nullptr;  // auto-reset: a command was queued
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
  common::win32::CriticalSection lock_;
  std::deque<uint32_t> commands_;
};

}  // namespace trellhost
