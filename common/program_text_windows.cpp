#include <windows.h>

#include <shellapi.h>
#include <stdarg.h>

#include <algorithm>

#include "common/files_win32.h"
#include "common/program_text.h"

namespace common {
namespace {

// The console behind a standard stream, or null for a file, a pipe or the NUL device. A
// console's narrow writes go through a code page (Wine's C library even picks its own), so
// names outside it come out garbled; its wide writes do not.
HANDLE ConsoleOf(FILE* stream) {
  if (stream != stdout && stream != stderr) return nullptr;
  const HANDLE handle = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_CHAR) return nullptr;
  return GetConsoleMode(handle, &mode) ? handle : nullptr;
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

void Print(FILE* stream, const char* format, ...) {  // NOLINT(cert-dcl50-cpp): printf's form, checked at each call
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) (void)vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  Puts(text, stream);
}

void Puts(const std::string& text, FILE* stream) {
  const HANDLE console = ConsoleOf(stream);
  if (!console) {
    (void)fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  (void)fflush(stream);  // what the C library holds for it goes first
  const std::wstring wide = WideText(text);
  // Older consoles take at most 64 KB a call; a pair of surrogates is never cut in two.
  constexpr size_t kMostUnits = 8192;
  for (size_t at = 0; at < wide.size();) {
    size_t n = std::min(kMostUnits, wide.size() - at);
    if (at + n < wide.size() && wide[at + n - 1] >= 0xD800 && wide[at + n - 1] <= 0xDBFF) --n;
    DWORD written = 0;
    if (!WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(n), &written, nullptr) || written == 0) return;
    at += written;
  }
}

}  // namespace common
