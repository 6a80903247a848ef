/*
 * Runs a thread that waits for the done event and ends the whole process with exit code 3 if the
 * time runs out first; the destructor signals the event and joins the thread.
 */
#include "watchdog.h"

#include <stdio.h>

namespace simtest {

Watchdog::Watchdog(std::string step, DWORD ms) : done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  HANDLE done = done_;
  guard_ = std::thread([done, ms, step] {
    if (WaitForSingleObject(done, ms) == WAIT_OBJECT_0) return;
    fprintf(stderr, "hung for %lu ms, a deadlock: %s\n", static_cast<unsigned long>(ms), step.c_str());
    // TerminateProcess does not flush stdio buffers, so pending output is written out first.
    fflush(stdout);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
  });
}

Watchdog::~Watchdog() {
  SetEvent(done_);
  guard_.join();
  CloseHandle(done_);
}

}  // namespace simtest
