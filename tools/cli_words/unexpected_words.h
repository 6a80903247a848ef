#pragma once
// CLI11 names the words it did not expect last first: the tools name them as the user typed them.
#include <CLI/CLI.hpp>

#include <string>

namespace tools::cli_words {

// "The following arguments were not expected: a b", a and b in the order given.
inline std::string UnexpectedWords(CLI::App& app) {
  const std::vector<std::string> words = app.remaining(true);
  std::string text = words.size() > 1 ? "The following arguments were not expected:" : "The following argument was not expected:";
  for (const std::string& word : words) text += " " + word;
  return text;
}

}  // namespace tools::cli_words
