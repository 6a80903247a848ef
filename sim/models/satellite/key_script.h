#pragma once
// A script of remote-control key presses for the simulated card: one press per line, each
// after a pause.
#include <cstdint>
#include <string>
#include <vector>

namespace sim::satellite {

struct KeyPress {
  uint32_t delayMs;  // after the previous press (the first: after the key callback is registered)
  uint8_t group;     // 0 or 1
  uint8_t key;       // the key code; the card reports it in bits 8 to 15 of its code argument
};

struct KeyScript {
  bool ok;
  std::vector<KeyPress> presses;
  int errorLine;  // 1-based; 0 when ok
  std::string error;
};

KeyScript ParseKeyScript(const std::string& text);

}  // namespace sim::satellite
