#include "console.h"

#include <io.h>
#include <windows.h>

namespace trellhost {
namespace {

volatile LONG interrupted = 0;

BOOL WINAPI OnConsoleControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&interrupted, 1);
  return TRUE;
}

}  // namespace

bool IsTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void CatchInterrupt() { SetConsoleCtrlHandler(&OnConsoleControl, TRUE); }

bool Interrupted() { return InterlockedCompareExchange(&interrupted, 0, 0) != 0; }

}  // namespace trellhost
