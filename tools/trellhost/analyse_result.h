#pragma once
// What an analysis of a recorded stream found, as one record, rendered as prose, as one JSON
// object and as a picture of each PID's bit rate over time with the faults' moments.
#include <stddef.h>

#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"
#include "dvb/analysis/report.h"

namespace trellhost {

struct AnalyseResult {
  std::string input;  // the file as named, or "-"
  dvb::analysis::Report report;
};

std::string AnalyseText(const AnalyseResult& result, const Output& out);
nlohmann::json AnalyseJson(const AnalyseResult& result);
std::string AnalyseSvg(const AnalyseResult& result);

}  // namespace trellhost
