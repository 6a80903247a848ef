#include "log.h"

#include <windows.h>

#include <cstdarg>

#include "plugin/core/log_line.h"

namespace trell {
namespace {

// The log's path in the current directory of the moment; false when it does not fit. Built
// afresh for each line, on the caller's stack: lines come from several threads at once.
bool BuildLogPath(char (&path)[kLogPathCapacity]) {
  char directory[kLogPathCapacity];
  DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
  if (length == 0 || length >= sizeof directory) return false;
  return ComposeLogPath(path, directory, length);
}

}  // namespace

// NOLINTNEXTLINE(cert-dcl50-cpp): the log's lines are printf formats, composed by vsnprintf.
void WriteLog(const char* format, ...) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char logPath[kLogPathCapacity];
  if (!BuildLogPath(logPath)) return;

  char line[kLogLineCapacity];
  va_list args;
  va_start(args, format);
  std::size_t length = ComposeLogLine(line, LogTime{now.wHour, now.wMinute, now.wSecond}, format, args);
  va_end(args);

  // No sharing: a line whose open collides with another holder of the file is lost.
  HANDLE file = CreateFileA(logPath, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written;
  WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

}  // namespace trell
