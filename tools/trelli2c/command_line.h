#pragma once
// trelli2c's command line on CLI11, as trellhost's: a subcommand per command with its words
// checked (numbers in the tools' one form, each message naming the word and its range), the
// i2c-tools flags that fit, and help in every form.
#include <CLI/CLI.hpp>

#include "commands.h"

namespace trelli2c {

struct CommandLine {
  Arguments args;
  int (*run)(const Arguments&) = nullptr;  // the command chosen
  // The words as given, read into args once CLI11 has checked them.
  std::string address, reg, value, range, mask, first, last;
};

// "trelli2c get [0] ADDRESS [REG] [b]": the words a command takes, for a refusal.
std::string FormOf(const std::string& command);

// Builds the app; the chosen command's callback fills line.
void AddCommands(CLI::App& app, CommandLine* line);

}  // namespace trelli2c
