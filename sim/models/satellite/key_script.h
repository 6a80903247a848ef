#pragma once
// A script of remote-control key presses for the simulated card: one press per line, each
// after a pause.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/fault.h"

namespace sim::satellite {

struct KeyPress {
  uint32_t delayMs;  // after the previous press (the first: after the key callback is registered)
  uint8_t group;     // 0 or 1
  uint8_t key;       // the key code; the card reports it in bits 8 to 15 of its code argument
};

struct KeyScript {
  std::vector<KeyPress> presses;       // none when there is a fault
  std::optional<common::Fault> fault;  // the line that spoiled the script
};

KeyScript ParseKeyScript(const std::string& text);

}  // namespace sim::satellite
