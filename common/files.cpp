#include "common/files.h"

#include <cerrno>

#include "common/utf16.h"

namespace common {

bool ReadWholeFile(const std::string& path, std::string* text) {
  FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  std::string bytes;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  const bool read = !ferror(f);
  (void)fclose(f);  // a file only read: its close loses nothing
  if (!read) return false;
  *text = TextAsUtf8(bytes);
  return true;
}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Open(const std::string& path) {
  path_ = path;
  part_ = path + ".part";
  file_ = OpenFile(part_, "wb");
  if (!file_) return Fail("cannot write " + part_, errno);
  return true;
}

bool ReplacingFile::Write(const void* bytes, size_t length) {
  if (fwrite(bytes, 1, length, file_) == length) return true;
  return Fail("cannot write " + part_, errno);
}

bool ReplacingFile::Commit() {
  // A close may report a failed final flush as success (Wine's does): the flush and the
  // stream's error flag are asked first.
  if (fflush(file_) != 0 || ferror(file_)) return Fail("cannot write " + part_, errno);
  FILE* f = file_;
  file_ = nullptr;
  if (fclose(f) != 0) return Fail("cannot write " + part_, errno);
  std::string why;
  if (!PutInPlace(part_, path_, &why)) {
    error_ = "cannot put " + part_ + " in the place of " + path_ + ": " + why;
    Abandon();
    return false;
  }
  part_.clear();
  return true;
}

void ReplacingFile::Abandon() {
  if (file_) (void)fclose(file_);  // the file is removed: what its close says does not matter
  file_ = nullptr;
  if (!part_.empty()) (void)RemoveFile(part_);  // there may be none
  part_.clear();
}

bool ReplacingFile::Fail(const std::string& what, int code) {
  error_ = what + ": " + ErrnoText(code);
  Abandon();
  return false;
}

}  // namespace common
