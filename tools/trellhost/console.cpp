#include "console.h"

#include <io.h>
#include <windows.h>

#include <atomic>

namespace trellhost {
namespace {

// Set on the console's control thread, read by the main thread.
std::atomic<bool> interrupted{false};

BOOL WINAPI OnConsoleControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  interrupted.store(true);
  return TRUE;
}

}  // namespace

bool IsTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void CatchInterrupt() { SetConsoleCtrlHandler(&OnConsoleControl, TRUE); }

bool Interrupted() { return interrupted.load(); }

}  // namespace trellhost
