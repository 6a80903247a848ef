#pragma once
// Files by their UTF-8 names, the one way the tools and the simulator open, replace and read
// them. On Windows each call takes the wide API, so a name outside the ANSI code page (Cyrillic,
// CJK) opens as any other.
#include <cstdio>
#include <string>

namespace common {

// fopen with a UTF-8 name and fopen's modes.
FILE* OpenFile(const std::string& path, const char* mode);
// Moves the file named from to the name to, replacing a file there in one step.
bool PutInPlace(const std::string& from, const std::string& to, std::string* error);
bool RemoveFile(const std::string& path);
// A file or a folder of that name is there.
bool FileExists(const std::string& path);
// The C library's words for errno's value.
std::string ErrnoText(int code);

// The whole of a text file as UTF-8, whichever of UTF-8 and UTF-16 an editor saved it in (by
// the byte-order mark it put first). false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* text);

// A file made whole beside its place and put there only then: until Commit, a file of that
// name keeps what it held, whatever fails (a read, a full disk, the process killed).
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();  // never committed: the new file is removed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes PATH.part; false with error() when it cannot.
  bool Open(const std::string& path);
  bool Write(const void* bytes, size_t length);
  // Flushes and closes the new file, each step checked, and only then puts it in place.
  bool Commit();
  void Abandon();
  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& what, int code);

  FILE* file_ = nullptr;
  std::string path_;
  std::string part_;
  std::string error_;
};

}  // namespace common
