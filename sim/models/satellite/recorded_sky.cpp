/*
 * Completes the recorded transponders of a sky in place. OpenRecordings resolves each path and has
 * the file checked, then either fills in the file, layout and rate or adds a problem and goes on
 * to the next. Dark reads the result from `file` alone, so it tells a playable recording from a
 * failed one only after OpenRecordings has run.
 */
#include "recorded_sky.h"

#include "sim/models/recording/stream_rate.h"

namespace sim::satellite {
namespace {

struct CodeRate {
  uint32_t numerator;
  uint32_t denominator;
};

// The line's inner code rate; a line that names none is taken at 3/4, the commonest.
CodeRate RateOf(InnerFec fec) {
  switch (fec) {
    case InnerFec::R1_2: return {1, 2};
    case InnerFec::R2_3: return {2, 3};
    case InnerFec::R3_4: return {3, 4};
    case InnerFec::R5_6: return {5, 6};
    case InnerFec::R7_8: return {7, 8};
    case InnerFec::R8_9: return {8, 9};
    case InnerFec::R3_5: return {3, 5};
    case InnerFec::R4_5: return {4, 5};
    case InnerFec::R9_10: return {9, 10};
    case InnerFec::Auto: break;
  }
  return {3, 4};
}

// A drive letter counts as absolute whatever follows the colon, so C:a.ts is not joined to the
// sky's folder.
bool Absolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() > 1 && path[1] == ':');
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

bool Dark(const Transponder& t) { return t.recording && t.recording->file.empty(); }

std::vector<common::Fault> OpenRecordings(SatelliteTable& sky, const std::string& skyFolder) {
  std::vector<common::Fault> problems;
  for (Transponder& t : sky.transponders) {
    if (!t.recording) continue;
    RecordedStream& r = *t.recording;
    const std::string file = Absolute(r.path) ? r.path : skyFolder + r.path;
    const recording::RecordingCheck check = recording::CheckRecording(file);
    if (check.fault) {
      // Names the path as the line gives it, and leaves `file` unset, which is what Dark looks
      // for.
      problems.push_back(common::Fault{r.line, "recording " + r.path + ": " + check.fault->text});
      continue;
    }
    const CodeRate code = RateOf(t.fec);
    r.file = file;
    r.layout = check.layout;
    // A measured rate wins over the carrier's. Without one, 22000 ksym/s at 5/6 gives 33790849
    // bit/s; the factor 1000 turns ksym/s into symbols per second.
    r.bitsPerSecond = check.layout.pcrBitsPerSecond != 0
                          ? check.layout.pcrBitsPerSecond
                          : recording::UsefulBitRate(uint64_t{t.symbolRateKsps} * 1000, code.numerator,
                                                          code.denominator);
  }
  return problems;
}

}  // namespace sim::satellite
