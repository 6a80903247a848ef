#include "stream_output.h"

#include "common/files_win32.h"
#include "dvb/ts/packet.h"

namespace trellhost {

std::string SystemMessage(DWORD code) { return common::SystemMessageUtf8(code); }

StreamOutput::~StreamOutput() { Abandon(); }

namespace {

// A console shows the stream's bytes as characters, and Wine's transcodes them: never the
// stream. A file, a pipe or the NUL device take it as it is.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

// Why a file cannot be made or replaced, in words a user acts on.
std::string WhyNotWritable(const std::string& path, DWORD code) {
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
    return path + " is open in another program (another capture or scan writing it?)";
  }
  return SystemMessage(code);
}

}  // namespace

bool StreamOutput::Open(const std::string& path) {
  path_ = path;
  if (path == "-") {
    toStdout_ = true;
    handle_ = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
      error_ = "there is no standard output to write the stream to";
      return false;
    }
    if (IsConsole(handle_)) {
      error_ = "the standard output is a terminal, and the stream is binary: give -o FILE.ts, or send it to a file "
               "or a pipe (-o - | ffprobe -)";
      return false;
    }
    return true;
  }
  // The file asked for must be one that the finished .part can replace: known before the card
  // is touched, not after the whole capture.
  const DWORD attributes = common::FileAttributesUtf8(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      error_ = "cannot write " + path + ": it is a folder; give a file name";
      return false;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      error_ = "cannot write " + path + ": it is read-only";
      return false;
    }
    const HANDLE existing = common::CreateFileUtf8(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ, OPEN_EXISTING);
    if (existing == INVALID_HANDLE_VALUE) {
      error_ = "cannot replace " + path + ": " + WhyNotWritable(path, GetLastError());
      return false;
    }
    CloseHandle(existing);
    replacesFile_ = true;
  }
  part_ = path + ".part";
  handle_ = common::CreateFileUtf8(part_, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  if (handle_ == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    error_ = "cannot write " + part_ + ": " + WhyNotWritable(part_, code);
    // Not ours to remove: another program's .part, or nothing.
    part_.clear();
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
    written_ += written;
    bytes += written;
    length -= written;
  }
  return true;
}

bool StreamOutput::Commit() {
  if (toStdout_) return true;
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  if (!common::MoveReplacingUtf8(part_, path_)) {
    // The stream is whole in the .part: keep it where the user can rename it.
    error_ = "cannot rename " + part_ + " to " + path_ + ": " + WhyNotWritable(path_, GetLastError()) +
             "; the stream is kept as " + part_;
    part_.clear();
    return false;
  }
  part_.clear();
  keptAs_ = path_;
  return true;
}

bool StreamOutput::KeepWhatWasWritten() {
  if (toStdout_) return false;
  // A write cut short by a full disk may end mid-packet: a reader wants whole ones.
  LARGE_INTEGER wholePackets;
  wholePackets.QuadPart = static_cast<LONGLONG>(written_ - written_ % dvb::ts::kPacketSize);
  if (!SetFilePointerEx(handle_, wholePackets, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) {
    error_ = "cannot cut " + part_ + " back to its last whole packet: " + SystemMessage(GetLastError()) +
             "; it is kept as it is";
    part_.clear();
    return false;
  }
  written_ = static_cast<uint64_t>(wholePackets.QuadPart);
  // An earlier file of that name is the user's: a recording cut short does not replace it.
  if (replacesFile_) {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    keptAs_ = part_;
    part_.clear();
    return true;
  }
  return Commit();
}

void StreamOutput::Abandon() {
  if (toStdout_ || part_.empty()) return;
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  common::DeleteFileUtf8(part_);
  part_.clear();
}

}  // namespace trellhost
