#pragma once
// The files module's Windows side, for callers that need the system's own handles and codes (a
// stream written unbuffered, why a file cannot be replaced): the same UTF-8 names, the wide API.
#include <windows.h>

#include <string>

namespace common {

std::wstring WideText(const std::string& utf8);
std::string Utf8Text(const wchar_t* wide);

// CreateFileW's call with a UTF-8 name, no template and normal attributes.
HANDLE CreateFileUtf8(const std::string& path, DWORD access, DWORD share, DWORD disposition);
DWORD FileAttributesUtf8(const std::string& path);
// MoveFileExW with MOVEFILE_REPLACE_EXISTING; GetLastError says why it failed.
bool MoveReplacingUtf8(const std::string& from, const std::string& to);
bool DeleteFileUtf8(const std::string& path);
// The system's words for an error code, without the trailing line end.
std::string SystemMessageUtf8(DWORD code);

}  // namespace common
