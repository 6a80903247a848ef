#pragma once
// A console program's words in and out as UTF-8, the form every name has inside the tools (a
// channel file's names are UTF-8, as dvbv5 writes them).
#include <cstdio>
#include <string>
#include <vector>

// printf's form as this compiler's C library reads it (mingw's own with 64-bit sizes).
#if defined(__MINGW32__)
#define COMMON_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define COMMON_PRINTF_FORMAT printf
#endif

namespace common {

// The words after the program's name. On Windows they are read again from the UTF-16 command
// line: the narrow argv holds only the ANSI code page, any other letter arrives as '?'.
std::vector<std::string> ProgramWords(int argc, char** argv);

// printf's and fputs's work for the standard streams, the text UTF-8. A console is given it
// as UTF-16 (WriteConsoleW), which shows every name as typed whatever the console's code
// page; a file or a pipe gets the UTF-8 bytes, as a script or a log reads them. Nothing here
// says whether the text arrived: a message that cannot be shown has nowhere else to go.
void Print(FILE* stream, const char* format, ...) __attribute__((format(COMMON_PRINTF_FORMAT, 2, 3)));
void Puts(const std::string& text, FILE* stream);

}  // namespace common
