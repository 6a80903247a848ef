// What a tool's --version prints: its name and the release it belongs to. The number comes
// from the generated trell_version.h, made from the project's one version.
#pragma once
#include <stdio.h>

#include "trell_version.h"

namespace tools::version {

inline int PrintVersion(const char* tool) {
  printf("%s %s\n", tool, TRELL_VERSION);
  return 0;
}

}  // namespace tools::version
