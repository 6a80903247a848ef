#pragma once
// The analyser's report as the tools tell it, the same in `analyse` and in a capture's
// summary: one JSON object, and the lines of the checks with the verdict.
#include <nlohmann/json.hpp>

#include <string>

#include "dvb/analysis/report.h"

namespace tools::analysis {

// The whole report: each check, every PID, every program; input names the stream.
nlohmann::json AnalysisJson(const std::string& input, const dvb::analysis::Report& report);
// A line per check that found something (every check with everyCheck): its priority, name,
// count, first and last time and PIDs; then whether the stream passes.
std::string ChecksText(const dvb::analysis::Report& report, bool everyCheck);

}  // namespace tools::analysis
