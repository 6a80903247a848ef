#pragma once
// The test program started again as a second process on the bus.
constexpr char kBusChildSwitch[] = "--bus-child";

// Loads the library, runs the same transfers as the parent and writes each one's bus span
// to resultPath; returns the process's exit code.
int RunBusChild(const char* resultPath);
