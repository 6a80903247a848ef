#include "stream_output.h"

namespace trellhost {

std::string SystemMessage(DWORD code) {
  char text[256] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 sizeof text, nullptr);
  std::string s(text, n);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s.empty() ? "error " + std::to_string(code) : s;
}

StreamOutput::~StreamOutput() { Abandon(); }

bool StreamOutput::Open(const std::string& path) {
  path_ = path;
  if (path == "-") {
    toStdout_ = true;
    handle_ = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
      error_ = "there is no standard output to write the stream to";
      return false;
    }
    return true;
  }
  part_ = path + ".part";
  handle_ = CreateFileA(part_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) {
    error_ = "cannot write " + part_ + ": " + SystemMessage(GetLastError());
    return false;
  }
  return true;
}

bool StreamOutput::Write(const uint8_t* bytes, size_t length) {
  while (length > 0) {
    DWORD written = 0;
    if (!WriteFile(handle_, bytes, static_cast<DWORD>(length), &written, nullptr) || written == 0) {
      const DWORD code = GetLastError();
      readerGone_ = toStdout_ && (code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED);
      error_ = "writing " + (toStdout_ ? std::string("the standard output") : part_) + " failed: " + SystemMessage(code);
      return false;
    }
    bytes += written;
    length -= written;
  }
  return true;
}

bool StreamOutput::Commit() {
  if (toStdout_) return true;
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  if (!MoveFileExA(part_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error_ = "cannot rename " + part_ + " to " + path_ + ": " + SystemMessage(GetLastError());
    DeleteFileA(part_.c_str());
    part_.clear();
    return false;
  }
  part_.clear();
  return true;
}

void StreamOutput::Abandon() {
  if (toStdout_ || part_.empty()) return;
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  DeleteFileA(part_.c_str());
  part_.clear();
}

}  // namespace trellhost
