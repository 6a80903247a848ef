#include <windows.h>

#include <shellapi.h>
#include <stdlib.h>

#include "common/files_win32.h"
#include "common/program_words.h"

namespace common {
namespace {

// The console's code page belongs to the console, shared with the shell that started us: it is
// given back when we end.
UINT shellCodePage = 0;

void GiveBackCodePage() { SetConsoleOutputCP(shellCodePage); }

bool IsConsole(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode);
}

}  // namespace

std::vector<std::string> ProgramWords(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return {argv + (argc > 0 ? 1 : 0), argv + argc};  // out of memory: the narrow words
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i) words.push_back(Utf8Text(wide[i]));
  LocalFree(static_cast<void*>(wide));
  return words;
}

void ShowUtf8() {
  if (!IsConsole(STD_OUTPUT_HANDLE) && !IsConsole(STD_ERROR_HANDLE)) return;
  const UINT current = GetConsoleOutputCP();
  if (current == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  shellCodePage = current;
  (void)atexit(&GiveBackCodePage);  // one handler, registered once: it cannot fail for want of room
}

}  // namespace common
