/*
 * Gives a test its own current directory under the temp folder, reads files back from it, and on
 * destruction returns to the previous directory and deletes the folder.
 */
#include "scratch_dir.h"

#include <stdio.h>

namespace simtest {

ScratchDir::ScratchDir(const std::string& tag) {
  char buffer[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, buffer);
  previous_ = buffer;
  GetTempPathA(MAX_PATH, buffer);
  // Together with the process id, this keeps folder names apart when the same tag is used again.
  static int serial = 0;
  char name[64];
  snprintf(name, sizeof name, "trell-%s-%lu-%d", tag.c_str(), GetCurrentProcessId(), ++serial);
  path_ = std::string(buffer) + name;
  CreateDirectoryA(path_.c_str(), nullptr);
  SetCurrentDirectoryA(path_.c_str());
}

ScratchDir::~ScratchDir() {
  // Must come first, since Windows does not remove a directory that is a process's current one.
  SetCurrentDirectoryA(previous_.c_str());
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      // The search also returns "." and "..", for which this call just fails.
      DeleteFileA((path_ + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }
  RemoveDirectoryA(path_.c_str());
}

std::string ScratchDir::Read(const std::string& name) const {
  std::string content;
  FILE* f = fopen((path_ + "\\" + name).c_str(), "rb");
  if (!f) return content;
  char chunk[512];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) content.append(chunk, n);
  fclose(f);
  return content;
}

}  // namespace simtest
