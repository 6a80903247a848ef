#include "plugin/core/log_line.h"

#include <cstdio>
#include <cstring>

namespace trell {

std::size_t ComposeLogLine(char (&line)[kLogLineCapacity], LogTime time, const char* format, va_list args) {
  constexpr std::size_t kStampLength = 9;  // "HH:MM:SS "
  constexpr std::size_t kLineEndLength = 2;
  // Fields of a clock time make exactly kStampLength characters; the message, written at
  // that offset, would cut anything longer.
  (void)std::snprintf(line, kLogLineCapacity, "%.2d:%.2d:%.2d ", time.hour, time.minute, time.second);
  // Room for the message: what is left once the stamp, the line end and the zero are counted.
  const std::size_t room = kLogLineCapacity - kStampLength - kLineEndLength;
  int written = std::vsnprintf(line + kStampLength, room, format, args);
  std::size_t messageLength = 0;
  if (written > 0) messageLength = static_cast<std::size_t>(written) < room ? written : room - 1;
  std::size_t length = kStampLength + messageLength;
  std::memcpy(line + length, "\r\n", kLineEndLength + 1);
  return length + kLineEndLength;
}

// NOLINTNEXTLINE(cert-dcl50-cpp): the log's lines are printf formats; this only hands them on.
std::size_t ComposeLogLine(char (&line)[kLogLineCapacity], LogTime time, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::size_t length = ComposeLogLine(line, time, format, args);
  va_end(args);
  return length;
}

bool ComposeLogPath(char (&path)[kLogPathCapacity], const char* directory, std::size_t directoryLength) {
  constexpr std::size_t kNameLength = sizeof kLogFileName - 1;
  if (directoryLength + kNameLength + 1 > kLogPathCapacity) {
    path[0] = '\0';
    return false;
  }
  std::memmove(path, directory, directoryLength);
  std::memcpy(path + directoryLength, kLogFileName, kNameLength + 1);
  return true;
}

}  // namespace trell
