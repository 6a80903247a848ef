#pragma once
// The console side of the tool: is a stream a terminal, how wide the console is, its colours,
// and has the user pressed Ctrl+C.
#include <stdio.h>

namespace trellhost {

bool IsTerminal(FILE* stream);
// The width of the console window the standard output shows in; kConsoleColumns where it
// tells none.
int ConsoleColumns();
constexpr int kConsoleColumns = 80;

// VT sequences (colour) on the standard output's console while this lives, as Windows 10
// takes them; on() is false where the console refuses them, and the text stays plain.
class ConsoleColour {
 public:
  explicit ConsoleColour(bool wanted);
  ~ConsoleColour();
  ConsoleColour(const ConsoleColour&) = delete;
  ConsoleColour& operator=(const ConsoleColour&) = delete;
  bool on() const { return on_; }

 private:
  bool on_ = false;
  bool restore_ = false;
  unsigned long mode_ = 0;
};

// From here on Ctrl+C and Ctrl+Break set the flag below instead of ending the process, so the
// card is closed properly and the exit code says the run was interrupted.
void CatchInterrupt();
bool Interrupted();

}  // namespace trellhost
