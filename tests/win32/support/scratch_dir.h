#pragma once
// A fresh empty folder made the current directory for one test, restored afterwards.
#include <windows.h>

#include <string>

namespace simtest {

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag);
  ~ScratchDir();
  const std::string& path() const { return path_; }
  // The whole content of a file in the folder, or "" when there is none.
  std::string Read(const std::string& name) const;

 private:
  std::string previous_;
  std::string path_;
};

}  // namespace simtest
