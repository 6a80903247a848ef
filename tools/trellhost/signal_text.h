#pragma once
// The signal as a tune shows it (tune, and signal before its watch): a line or a JSON object.
#include <nlohmann/json.hpp>

#include <stdio.h>

#include <string>

#include "plugin_host.h"

namespace trellhost {

// "signal: locked, quality 180, strength 78%" or "signal: no lock".
std::string SignalText(const Signal& signal);
void PrintSignal(FILE* out, const Signal& signal);
nlohmann::json SignalJson(const Signal& signal);

}  // namespace trellhost
