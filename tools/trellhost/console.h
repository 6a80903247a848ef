#pragma once
// The console side of the tool: is a stream a terminal, has the user pressed Ctrl+C, and the
// standard output as a binary stream.
#include <stdio.h>

namespace trellhost {

bool IsTerminal(FILE* stream);
// From here on Ctrl+C and Ctrl+Break set the flag below instead of ending the process, so the
// card is closed properly and the exit code says the run was interrupted.
void CatchInterrupt();
bool Interrupted();

}  // namespace trellhost
