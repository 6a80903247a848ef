#pragma once
// The options the subcommands share, on CLI11: numbers in the tools' one form with their range
// in every message, the output options, and the tuning options (a channel by name, or the
// transponder spelled out).
#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

#include "commands.h"
#include "tools/tuning/tune_choice.h"

namespace trellhost {

// Decimal or 0x hex within [low, high]; CLI11's own reading would take 010 as octal.
CLI::Validator NumberIn(uint64_t low, uint64_t high, const std::string& unit = "");
// Seconds with up to three decimals within [0, highSeconds].
CLI::Validator SecondsUpTo(uint64_t highSeconds);
// The value of an option its validator has passed.
uint64_t NumberOf(const std::string& text);
uint32_t MillisecondsOf(const std::string& seconds);

// -q and -v; --json where the subcommand has a machine-readable result.
void AddOutputOptions(CLI::App* sub, Output* out, bool json);

struct TuneArgs {
  std::string channel;  // positional: a service name in the channel file
  std::string channels = "dvb_channel.conf";
  std::string freq, pol, sr, lnb, port;
  std::string satNumber;  // -S, dvbv5's port counting from 0
  std::string timeout = "2";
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
