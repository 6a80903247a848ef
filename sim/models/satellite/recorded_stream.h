#pragma once
// What a tp-file line's transponder sends: a recorded transport stream in place of generated
// programs, and what was found when the sky was read.
#include <cstdint>
#include <string>

#include "sim/models/recording/recording_file.h"

namespace sim::satellite {

struct RecordedStream {
  std::string path;  // as the line gives it, from the sky file's folder unless absolute
  int line = 0;      // the tp-file line, for what is said of the file
  // Filled when the sky's recordings are opened (recorded_sky.h); a stream that cannot be
  // played leaves `file` empty and its transponder dark.
  std::string file;
  recording::RecordingLayout layout;
  uint64_t bitsPerSecond = 0;  // the rate it is sent at: its PCRs', or what its carrier holds
};

}  // namespace sim::satellite
