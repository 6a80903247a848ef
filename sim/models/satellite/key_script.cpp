/*
 * Reads the text line by line, checks the three fields from left to right and stops at the first
 * bad line, whose number goes into the fault. Presses gathered before that line are dropped.
 */
#include "key_script.h"

#include <sstream>

#include "common/number.h"

namespace sim::satellite {
namespace {

bool Number(const std::string& word, unsigned long high, unsigned long* out) {
  return common::ParseNumberAs(word, 0, high, out) == common::NumberStatus::kOk;
}

}  // namespace

KeyScript ParseKeyScript(const std::string& text) {
  KeyScript script;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Without a '#', find returns npos and substr keeps the whole line.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string delay, group, key, extra;
    words >> delay >> group >> key >> extra;
    // Blank and comment-only lines give no press but still count, so a fault's number matches the
    // line in the text.
    if (delay.empty()) continue;
    unsigned long d = 0, g = 0, k = 0;
    const char* error = nullptr;
    if (!Number(delay, 600000, &d)) {
      error = "delay is not 0-600000 ms";
    } else if (!Number(group, 1, &g)) {
      error = "group is not 0 or 1";
    } else if (!Number(key, 255, &k)) {
      error = "key code is not 0-255";
    } else if (!extra.empty()) {
      error = "extra words at the end";
    }
    if (error) return KeyScript{{}, common::Fault{number, error}};
    script.presses.push_back(KeyPress{static_cast<uint32_t>(d), static_cast<uint8_t>(g), static_cast<uint8_t>(k)});
  }
  return script;
}

}  // namespace sim::satellite
