/*
 * Asks Windows about the standard output's console and turns Ctrl+C into a flag that is polled.
 * CatchInterrupt has to run first, or Interrupted stays false. The flag is never cleared, so one
 * press holds for the rest of the run.
 */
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
  // TRUE keeps the default handler, which would end the process, from running.
  return TRUE;
}

}  // namespace

bool IsTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }

int ConsoleColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return kConsoleColumns;
  // Both edges are inclusive: Left 0 and Right 119 make 120 columns.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 1 ? columns : kConsoleColumns;
}

ConsoleColour::ConsoleColour(bool wanted) {
  DWORD mode = 0;
  if (!wanted || !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
  mode_ = mode;
  if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) {
    on_ = true;
    return;
  }
  // Windows before 10 refuses the flag: no colour then.
  on_ = restore_ = SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

// A console that already had the flag on keeps it, as restore_ is then false.
ConsoleColour::~ConsoleColour() {
  if (restore_) SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), static_cast<DWORD>(mode_));
}

void CatchInterrupt() { SetConsoleCtrlHandler(&OnConsoleControl, TRUE); }

bool Interrupted() { return interrupted.load(); }

}  // namespace trellhost
