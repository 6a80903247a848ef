// The files by their UTF-8 names through the wide API: the narrow one takes only the ANSI code
// page, and turns other letters into '?' before it looks.
#include <stdio.h>
#include <string.h>

#include "common/files.h"
#include "common/files_win32.h"
#include "common/utf16.h"

namespace common {

// wchar_t has 16 bits on Windows, so the UTF-16 units are copied one for one and a surrogate pair
// stays a pair.
std::wstring WideText(const std::string& utf8) {
  const std::u16string units = Utf16FromUtf8(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string Utf8Text(const wchar_t* wide) {
  const std::wstring text(wide);
  return Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

// Failure is INVALID_HANDLE_VALUE, not null. The caller owns the handle and closes it.
HANDLE CreateFileUtf8(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(WideText(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD FileAttributesUtf8(const std::string& path) { return GetFileAttributesW(WideText(path).c_str()); }

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy and
// a delete.
bool MoveReplacingUtf8(const std::string& from, const std::string& to) {
  return MoveFileExW(WideText(from).c_str(), WideText(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool DeleteFileUtf8(const std::string& path) { return DeleteFileW(WideText(path).c_str()) != 0; }

std::string SystemMessageUtf8(DWORD code) {
  wchar_t text[256] = {};
  // No arguments are passed for a message's %1, so inserts must be ignored and stay in the text as
  // written. An unknown code gives n = 0, an empty text and, at the end, "error N".
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 sizeof text / sizeof text[0], nullptr);
  std::string s = Utf8Text(std::wstring(text, n).c_str());
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s.empty() ? "error " + std::to_string(code) : s;
}

FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(WideText(path).c_str(), WideText(mode).c_str());
}

bool PutInPlace(const std::string& from, const std::string& to, std::string* error) {
  if (MoveReplacingUtf8(from, to)) return true;
  *error = SystemMessageUtf8(GetLastError());
  return false;
}

bool RemoveFile(const std::string& path) { return DeleteFileUtf8(path); }

// True for folders too; a name whose attributes cannot be read for any reason counts as not there.
bool FileExists(const std::string& path) { return FileAttributesUtf8(path) != INVALID_FILE_ATTRIBUTES; }

// Takes errno values, as _wfopen leaves them; GetLastError's codes are another numbering and go to
// SystemMessageUtf8.
std::string ErrnoText(int code) {
  char text[256] = {};
  return strerror_s(text, sizeof text, code) == 0 ? text : "error " + std::to_string(code);
}

}  // namespace common
