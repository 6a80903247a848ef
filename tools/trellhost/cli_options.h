#pragma once
// The options the subcommands share, on CLI11: each read into its type where it is parsed
// (tools/cli_words' kinds of value, every refusal with the range), the output options, and the
// tuning options (a channel by name, or the transponder spelled out).
#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "commands.h"
#include "tools/cli_words/value_kinds.h"
#include "tools/tuning/tune_choice.h"

namespace trellhost {

using tools::cli_words::NumberIn;
using tools::cli_words::SecondsUpTo;

// -q and -v; --json where the subcommand has a machine-readable result.
void AddOutputOptions(CLI::App* sub, Output* out, bool json);

struct TuneArgs {
  std::string channel;  // positional: a service name in the channel file
  std::string channels = "dvb_channel.conf";
  tools::tuning::TuneOptions options;
  std::optional<int> satNumber;  // -S, dvbv5's port counting from 0
  uint32_t lockTimeoutMs = 2000;
  // A transponder or a channel is named: the command tunes.
  bool Given() const;
};
void AddTuneOptions(CLI::App* sub, TuneArgs* args);
extern const char kTuneOptionsNote[];

// What the tuning options name. serviceId is the channel's, 0 when tuned by options.
struct Tuning {
  tools::tuning::TuneChoice choice;
  std::string channelName;
  uint16_t serviceId = 0;
  uint32_t lockTimeoutMs = 0;
};
// Reads the channel file or the options; on error prints it and returns false.
bool ResolveTuning(const TuneArgs& args, Tuning* out);

}  // namespace trellhost
