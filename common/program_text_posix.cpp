// A POSIX program's words and its terminal are UTF-8 already under a UTF-8 locale.
#include <cstdarg>

#include "common/program_text.h"

namespace common {

std::vector<std::string> ProgramWords(int argc, char** argv) { return {argv + (argc > 0 ? 1 : 0), argv + argc}; }

void Print(FILE* stream, const char* format, ...) {  // NOLINT(cert-dcl50-cpp): printf's form, checked at each call
  va_list args;
  va_start(args, format);
  (void)vfprintf(stream, format, args);
  va_end(args);
}

void Puts(const std::string& text, FILE* stream) { (void)fwrite(text.data(), 1, text.size(), stream); }

}  // namespace common
