#pragma once
// Under Wine a fault on a thread other than the main one starts the debugger, which prints a
// backtrace and ends the process with exit code 0: a test whose fault is on another thread
// would pass. After this call such a fault ends the program with a failing code instead.
namespace simtest {

void FailOnUnhandledFault();

}  // namespace simtest
