#pragma once
// DiSEqC messages and the committed-switch port each selects (0: none), checked by the native
// tests on the pure decoder and by the Wine tests through SendDiseqc and the next tune.
#include <cstdint>

namespace cases {

struct DiseqcCase {
  const char* name;
  uint8_t length, command, data;
  uint32_t mode;  // the SendDiseqc mode the Wine tests send it with; 0 to 2 all take a message
  uint8_t port;
};

inline const DiseqcCase kDiseqcCases[] = {
    {"0x38 F0", 4, 0x38, 0xF0, 0, 1},
    {"0x38 F3: the low bits do not count", 4, 0x38, 0xF3, 1, 1},
    {"0x38 F5", 4, 0x38, 0xF5, 1, 2},
    {"0x38 FA", 4, 0x38, 0xFA, 2, 3},
    {"0x38 FF", 4, 0x38, 0xFF, 0, 4},
    {"0x39 FC", 4, 0x39, 0xFC, 0, 4},
    {"0x39 F4", 4, 0x39, 0xF4, 1, 2},
    {"0x39 F7", 4, 0x39, 0xF7, 2, 2},
    {"data EF", 4, 0x38, 0xEF, 0, 0},
    {"data 00", 4, 0x38, 0x00, 1, 0},
    {"length 0", 0, 0x38, 0xF4, 2, 0},
    {"length 3", 3, 0x38, 0xF4, 0, 0},
    {"length 5", 5, 0x38, 0xF4, 0, 0},
    {"command 0x37", 4, 0x37, 0xF4, 1, 0},
    {"command 0x3A", 4, 0x3A, 0xF4, 0, 0},
    {"command 0xB8", 4, 0xB8, 0xF4, 2, 0},
    {"command 0x00", 4, 0x00, 0xFC, 0, 0},
};

}  // namespace cases
