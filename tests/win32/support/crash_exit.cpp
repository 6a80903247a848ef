/*
 * Installs a process-wide last-chance exception filter that reports the fault's code, address and
 * thread, then ends the process itself with code 4.
 */
#include "crash_exit.h"

#include <windows.h>

#include <stdio.h>

namespace simtest {
namespace {

LONG WINAPI EndFailing(EXCEPTION_POINTERS* fault) {
  fprintf(stderr, "unhandled fault 0x%08lx at %p on thread %lu\n",
          static_cast<unsigned long>(fault->ExceptionRecord->ExceptionCode), fault->ExceptionRecord->ExceptionAddress,
          static_cast<unsigned long>(GetCurrentThreadId()));
  // TerminateProcess runs no C runtime cleanup, so test output still buffered would be lost
  // without these flushes.
  fflush(stdout);
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 4);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void FailOnUnhandledFault() { SetUnhandledExceptionFilter(&EndFailing); }

}  // namespace simtest
