#pragma once
// Runs a program as its debugger and collects the text it writes to the debugger output.
#include <windows.h>

#include <string>
#include <vector>

namespace simtest {

struct DebugRun {
  bool started = false;
  bool ended = false;  // false when the program stopped sending debug events (a hang)
  DWORD exitCode = 0;
  std::vector<std::string> texts;  // each OutputDebugStringA text, exactly as written
};

// Starts `commandLine` with DEBUG_ONLY_THIS_PROCESS and debugs it to its end. `silenceMs`
// bounds the wait for each debug event, a guard against hangs rather than a speed limit.
DebugRun RunUnderDebugger(const std::string& commandLine, DWORD silenceMs);

}  // namespace simtest
