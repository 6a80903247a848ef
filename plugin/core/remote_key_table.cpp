#include "plugin/core/remote_key_table.h"

namespace trell {
namespace {

struct KeyRow {
  uint8_t keyCode;
  uint8_t command;
};

// Group 0 key code 11 sends command 37: the table pairs that command with the value 0x0B00,
// which is key code 11 in the position the code argument carries it, and no other key
// reaches command 37.
constexpr KeyRow kGroup0[] = {
    {0, 47},  {1, 34},  {2, 13},  {3, 14},  {4, 20},  {5, 38},  {6, 18},  {7, 17},
    {9, 4},   {11, 37}, {13, 7},  {14, 15}, {16, 35}, {17, 10}, {18, 3},  {19, 19},
    {20, 2},  {21, 11}, {22, 40}, {23, 12}, {24, 24}, {25, 8},  {26, 16}, {27, 9},
    {28, 1},  {29, 5},  {31, 6},  {75, 26}, {79, 36}, {83, 23}, {87, 27}, {91, 25},
};
constexpr KeyRow kGroup1[] = {{92, 15}, {94, 16}};

template <unsigned N>
uint32_t Find(const KeyRow (&table)[N], uint8_t keyCode) {
  for (const KeyRow& row : table)
    if (row.keyCode == keyCode) return row.command;
  return 0;
}

}  // namespace

uint32_t HostCommandForKey(uint32_t group, uint32_t code) {
  const uint8_t keyCode = static_cast<uint8_t>(code >> 8);
  switch (group & 0xFF) {
    case 0: return Find(kGroup0, keyCode);
    case 1: return Find(kGroup1, keyCode);
    default: return 0;
  }
}

}  // namespace trell
