#pragma once
// What is wrong with a text a reader refused, and where: the one form of a file's fault. A
// result has a fault or has none, so that no flag beside the words can say otherwise.
#include <string>

namespace common {

struct Fault {
  int line = 0;      // 1-based; 0 when it is the whole file's (not found, empty)
  std::string text;  // what is wrong there
};

}  // namespace common
