// A POSIX program's words and its terminal are UTF-8 already under a UTF-8 locale.
#include "common/program_words.h"

namespace common {

std::vector<std::string> ProgramWords(int argc, char** argv) { return {argv + (argc > 0 ? 1 : 0), argv + argc}; }

void ShowUtf8() {}

}  // namespace common
