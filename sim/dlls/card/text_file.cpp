#include "text_file.h"

#include <stdio.h>

namespace sim {

bool ReadWholeFile(const std::string& path, std::string* text) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
  const bool ok = !ferror(f);
  (void)fclose(f);  // a file only read: its close loses nothing
  return ok;
}

}  // namespace sim
