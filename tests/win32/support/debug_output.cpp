/*
 * Starts a child process under the Win32 debug API and pumps its debug events on the calling
 * thread until it exits or falls silent. Each event is answered with ContinueDebugEvent, since the
 * child stays suspended until then. Output strings are copied out of the child's memory while it
 * is stopped, and gathered in the returned DebugRun.
 */
#include "debug_output.h"

namespace simtest {
namespace {

std::string ReadDebugText(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
  std::string text(info.nDebugStringLength, '\0');
  SIZE_T read = 0;
  // Wide text is not converted: it gives "?", as does memory that cannot be read.
  if (info.fUnicode || !ReadProcessMemory(process, info.lpDebugStringData, &text[0], text.size(), &read)) return "?";
  text.resize(read);
  // The length counts the terminating zero byte; nothing after it belongs to the text.
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

}  // namespace

DebugRun RunUnderDebugger(const std::string& commandLine, DWORD silenceMs) {
  DebugRun run;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                      &startup, &child))
    return run;
  run.started = true;
  for (;;) {
    DEBUG_EVENT event;
    if (!WaitForDebugEvent(&event, silenceMs)) {
      // The child is killed after silence, but ended stays false and exitCode stays 0; the 99 is
      // not reported in the result.
      TerminateProcess(child.hProcess, 99);
      break;
    }
    DWORD continueStatus = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        // The debugger owns the image file handle that comes with this event and with each DLL
        // load; left open, it would leak and keep the file in use.
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case OUTPUT_DEBUG_STRING_EVENT:
        run.texts.push_back(ReadDebugText(child.hProcess, event.u.DebugString));
        break;
      case EXCEPTION_DEBUG_EVENT:
        // The loader's first breakpoint is ours to pass; any other exception is the child's.
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
          continueStatus = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        run.ended = true;
        run.exitCode = event.u.ExitProcess.dwExitCode;
        break;
      default:
        break;
    }
    // The exit event must be continued too, before leaving the loop: the child finishes ending
    // only then, and the wait below depends on it.
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
    if (run.ended) break;
  }
  WaitForSingleObject(child.hProcess, silenceMs);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return run;
}

}  // namespace simtest
