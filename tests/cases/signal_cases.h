#pragma once
// The tuner's three results and the signal report they must give while locked, checked by the
// native tests on the strength scale and by the Wine tests through GetSignal.
#include <climits>
#include <cstdint>

namespace cases {

struct SignalCase {
  int32_t lock, quality, strength;  // GetLockStatus (non-zero: locked), GetSignalQuality, GetSignalStrength
  uint8_t strengthPercent, qualityByte;
};

inline const SignalCase kSignalCases[] = {
    {1, 200, 255, 100, 200},  {1, 7, 0, 0, 7},           {1, 0, 1, 0, 0},         {2, 0, 2, 0, 0},
    {-1, 1, 3, 1, 1},         {1, 255, 127, 49, 255},    {1, 0x1C8, 128, 50, 0xC8}, {1, 0, 254, 99, 0},
    {1, 0, 0x1FF, 100, 0},    {1, -1, 0x180, 50, 0xFF},  {1, 0x100, 0x100, 0, 0},  {1, 9, -1, 100, 9},
    {1, 0x7F, INT32_MIN, 0, 0x7F}, {1, 1, 0x7FFFFF03, 1, 1},
};

}  // namespace cases
