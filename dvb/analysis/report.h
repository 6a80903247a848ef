#pragma once
// What an analysis found: each check's findings, every PID's figures and every program.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dvb/analysis/checks.h"
#include "dvb/analysis/timeline.h"

namespace dvb::analysis {

struct Finding {
  uint64_t count = 0;
  uint64_t firstTicks = 0;  // stream time, 27 MHz ticks from the first packet
  uint64_t lastTicks = 0;
  std::vector<uint16_t> pids;  // ascending, each once
};

struct PidFigures {
  uint16_t pid = 0;
  std::string kind;  // PAT, CAT, PMT, NIT, SDT, EIT, video, audio, data, null, or ""
  uint64_t packets = 0;
  uint64_t bitRate = 0;  // bit/s over the whole stream
  uint64_t continuityErrors = 0;
  bool scrambled = false;
};

struct ProgramFigures {
  uint16_t number = 0;
  uint16_t pmtPid = 0;
  uint16_t pcrPid = 0;
  std::vector<uint16_t> pids;  // its PMT's elementary streams
  std::string name;            // from the SDT, "" without one
};

struct Report {
  uint64_t packets = 0;
  uint64_t durationTicks = 0;
  uint64_t bitRate = 0;
  std::array<Finding, kCheckCount> findings;
  // Whether PCR_accuracy_error was judged at all: only a stream with null packets is.
  bool pcrAccuracyJudged = false;
  std::vector<PidFigures> pids;        // ascending PID
  std::vector<ProgramFigures> programs;  // ascending program number
  Timeline timeline;

  const Finding& of(Check check) const { return findings[static_cast<size_t>(check)]; }
  // No first-priority check found anything.
  bool PassesPriority1() const;
};

}  // namespace dvb::analysis
