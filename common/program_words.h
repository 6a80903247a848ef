#pragma once
// A console program's words in and out as UTF-8, the form every name has inside the tools (a
// channel file's names are UTF-8, as dvbv5 writes them).
#include <string>
#include <vector>

namespace common {

// The words after the program's name. On Windows they are read again from the UTF-16 command
// line: the narrow argv holds only the ANSI code page, any other letter arrives as '?'.
std::vector<std::string> ProgramWords(int argc, char** argv);

// From here on, UTF-8 written to the standard output or error shows as typed: a console is
// switched to UTF-8 until the program ends; a file or a pipe gets the bytes as they are.
void ShowUtf8();

}  // namespace common
