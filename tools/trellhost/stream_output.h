#pragma once
// Where a capture's packets go: a file, written as NAME.part and renamed when whole, or the
// standard output as a binary stream. Opened before the card is touched, so a path that cannot
// be written is told at once. Each write goes straight to the system, so a run killed hard
// leaves in NAME.part the stream from its first packet as far as it was written; the write the
// kill interrupted may end mid-packet, as the system need not finish it.
#include <windows.h>

#include <stdint.h>

#include <string>

namespace trellhost {

class StreamOutput {
 public:
  StreamOutput() = default;
  ~StreamOutput();  // an output never committed is removed
  StreamOutput(const StreamOutput&) = delete;
  StreamOutput& operator=(const StreamOutput&) = delete;

  // path "-" is the standard output, refused when it is a console; a file is refused when the
  // finished .part could not replace it (a folder, read-only, or held open by another program).
  // false with error() saying which.
  bool Open(const std::string& path);
  bool toStdout() const { return toStdout_; }
  // false when the write failed; readerGone() then tells a closed pipe from a failing disk.
  bool Write(const uint8_t* bytes, size_t length);
  bool readerGone() const { return readerGone_; }
  // Renames NAME.part to NAME; false with error() when it cannot, the .part then kept.
  bool Commit();
  // Removes NAME.part.
  void Abandon();
  // After a failed write: NAME.part cut back to its last whole packet and kept, as NAME when no
  // file of that name was there before, else as NAME.part beside the earlier NAME, which stays
  // as it was. false with error() when it cannot be kept.
  bool KeepWhatWasWritten();
  // Bytes the system took so far, and where the kept stream is once it has been kept.
  uint64_t written() const { return written_; }
  const std::string& keptAs() const { return keptAs_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool toStdout_ = false;
  bool readerGone_ = false;
  bool replacesFile_ = false;  // NAME held a file before this capture
  uint64_t written_ = 0;
  std::string path_;
  std::string part_;
  std::string error_;
  std::string keptAs_;
};

// The system's words for an error code, without the trailing line end.
std::string SystemMessage(DWORD code);

}  // namespace trellhost
