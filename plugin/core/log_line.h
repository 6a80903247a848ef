#pragma once
// Composition of the diagnostic log's lines and path, free of the platform so that the time
// and the directory can be given by a test.
#include <cstdarg>
#include <cstddef>

namespace trell {

constexpr std::size_t kLogLineCapacity = 1000;  // with its terminating zero
constexpr std::size_t kLogPathCapacity = 260;   // with its terminating zero
constexpr char kLogFileName[] = "\\Kavelo_Trell.log";

struct LogTime {
  int hour;
  int minute;
  int second;
};

// Writes "HH:MM:SS " + the formatted message + "\r\n" into line and returns the byte count
// without the zero. A message too long for the buffer is cut so that the line end still fits.
std::size_t ComposeLogLine(char (&line)[kLogLineCapacity], LogTime time, const char* format, va_list args);
std::size_t ComposeLogLine(char (&line)[kLogLineCapacity], LogTime time, const char* format, ...);

// Writes directory + "\Kavelo_Trell.log" into path; the separator is added even after a
// drive root. Returns false, leaving path empty, when the whole does not fit.
bool ComposeLogPath(char (&path)[kLogPathCapacity], const char* directory, std::size_t directoryLength);

}  // namespace trell
