#pragma once
// The signal as a tune shows it (tune, and signal before its watch): a line or a JSON object.
#include <nlohmann/json.hpp>

#include <stdio.h>

#include "plugin_host.h"

namespace trellhost {

void PrintSignal(FILE* out, const Signal& signal);
nlohmann::json SignalJson(const Signal& signal);

}  // namespace trellhost
