#pragma once
// trelli2c's command line on CLI11, as trellhost's: a subcommand per command with its words
// checked (numbers in the tools' one form, each message naming the word and its range), the
// i2c-tools flags that fit, and help in every form.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>

#include "commands.h"

namespace trelli2c {

struct CommandLine {
  Arguments args;
  int (*run)(const Arguments&) = nullptr;  // the command chosen
  // The words whose absence means something, read as CLI11 parses them.
  std::optional<uint8_t> reg, mask, first, last;
};

// The arguments the command runs with: what was not given filled in.
Arguments Checked(const CommandLine& line);

// "trelli2c get [0] ADDRESS [REG] [b]": the words a command takes, for a refusal.
std::string FormOf(const std::string& command);

// Builds the app; the chosen command's callback fills line.
void AddCommands(CLI::App& app, CommandLine* line);

}  // namespace trelli2c
