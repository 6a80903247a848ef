#pragma once
// A recorded transport-stream file as a transponder plays it: checked once when the sky is
// read, so that a file that cannot be played is said at once and its transponder stays dark.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "common/fault.h"

namespace sim::recording {

// The largest recording played: its first bytes are read whole to find its layout and rate.
constexpr uint64_t kMaxRecordingBytes = uint64_t{512} << 20;
// How much of the file its rate is measured over.
constexpr size_t kRateWindowBytes = size_t{4} << 20;

// Where the file's packets are and how fast they are sent.
struct RecordingLayout {
  uint64_t start = 0;    // the offset of its first whole packet
  uint64_t packets = 0;  // whole packets from there; a cut last packet is left out
  std::optional<uint16_t> pcrPid;
  uint64_t pcrBitsPerSecond = 0;  // the rate its PCRs give, 0 without PCRs
};

struct RecordingCheck {
  RecordingLayout layout;
  std::optional<common::Fault> fault;  // why the file cannot be played: "not found", "empty", ...
};

// Opens, measures and reads the head of the file named by its UTF-8 path.
RecordingCheck CheckRecording(const std::string& path);

// Seeks a file to a 64-bit offset (long is 32 bits on Windows).
bool SeekTo(FILE* file, uint64_t offset);

}  // namespace sim::recording
