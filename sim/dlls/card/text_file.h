#pragma once
#include <string>

namespace sim {

// Appends the whole of a file to text; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* text);

}  // namespace sim
