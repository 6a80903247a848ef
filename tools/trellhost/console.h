#pragma once
// The console side of the tool: is a stream a terminal, and has the user pressed Ctrl+C.
#include <stdio.h>

namespace trellhost {

bool IsTerminal(FILE* stream);
// After this, Ctrl+C and Ctrl+Break set the flag below instead of ending the process, so the
// card is closed properly.
void CatchInterrupt();
bool Interrupted();

}  // namespace trellhost
