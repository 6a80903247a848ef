// The files by their names as the system takes them: a POSIX name is its UTF-8 bytes.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "common/files.h"

namespace common {

FILE* OpenFile(const std::string& path, const char* mode) { return fopen(path.c_str(), mode); }

bool PutInPlace(const std::string& from, const std::string& to, std::string* error) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  *error = ErrnoText(errno);
  return false;
}

bool RemoveFile(const std::string& path) { return remove(path.c_str()) == 0; }

bool FileExists(const std::string& path) {
  struct stat about {};
  return stat(path.c_str(), &about) == 0;
}

std::string ErrnoText(int code) {
  char text[256] = {};
  // The GNU form returns its text, which may not be the buffer; the XSI form fills the buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  return strerror_r(code, text, sizeof text);
#else
  return strerror_r(code, text, sizeof text) == 0 ? text : "error " + std::to_string(code);
#endif
}

}  // namespace common
