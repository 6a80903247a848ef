#pragma once
// A real window of the test host: message-only, owned by the thread that creates it. It
// records every message in the WM_USER range it is sent, and puts each into the simulated
// card's call log as "window <msg> <wParam> <lParam>" (hexadecimal), so tests can order what
// the window saw against driver calls.
#include <windows.h>

#include <stdint.h>

#include <functional>
#include <vector>

namespace simtest {

struct WindowMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD threadId;  // the thread that ran the window procedure
};

// Waits until another thread has sent a message to a window of this thread and waits for it
// to be handled (the message is left pending); false after timeoutMs without one.
bool WaitForMessageSentHere(DWORD timeoutMs);

// Handles the messages sent to this thread's windows until done() (true) or for timeoutMs
// (false): a guard against hangs, not a speed limit. The plug-in's key relay sends a key
// after the driver's callback has returned, so a window on the test's own thread gets it only
// while the test handles sent messages.
bool DispatchSentMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs = 60000);

class HostWindow {
 public:
  HostWindow();
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND handle() const { return window_; }
  const std::vector<WindowMessage>& received() const { return received_; }
  // Runs inside the window procedure after each recorded message, as a host's handler does.
  void SetHandler(std::function<void(const WindowMessage&)> handler) { handler_ = std::move(handler); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  std::vector<WindowMessage> received_;
  std::function<void(const WindowMessage&)> handler_;
};

}  // namespace simtest
