#pragma once
// The signal as the tune and signal subcommands show it: a line, a live bar, a JSON object.
#include <nlohmann/json.hpp>

#include <stdio.h>

#include <string>

#include "plugin_host.h"

namespace trellhost {

// "signal: locked, quality 180, strength 78%" or "signal: no lock".
std::string SignalText(const Signal& signal);
void PrintSignal(FILE* out, const Signal& signal);
std::string SignalLine(const Signal& signal);
nlohmann::json SignalJson(const Signal& signal);

}  // namespace trellhost
