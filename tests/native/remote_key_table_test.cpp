/*
 * Holds HostCommandForKey to two hand-written maps, one for group 0 and one for group 1, by asking
 * for all 256 key codes. Expected turns a code absent from a map into 0, a value neither map
 * contains, so a missing, extra or altered entry fails with its code in the message. The tests
 * share nothing but these constants, so their order is free.
 */
#include "plugin/core/remote_key_table.h"

#include <gtest/gtest.h>

#include <map>

namespace trell {
namespace {

// The host's key table, written out by key code. Group 0 code 11 sends 37: the table pairs
// 37 with 0x0B00, code 11 where the code argument carries it.
const std::map<int, uint32_t> kGroup0 = {
    {0, 47},  {1, 34},  {2, 13},  {3, 14},  {4, 20},  {5, 38},  {6, 18},  {7, 17},  {9, 4},   {11, 37},
    {13, 7},  {14, 15}, {16, 35}, {17, 10}, {18, 3},  {19, 19}, {20, 2},  {21, 11}, {22, 40}, {23, 12},
    {24, 24}, {25, 8},  {26, 16}, {27, 9},  {28, 1},  {29, 5},  {31, 6},  {75, 26}, {79, 36}, {83, 23},
    {87, 27}, {91, 25},
};
const std::map<int, uint32_t> kGroup1 = {{92, 15}, {94, 16}};

uint32_t Expected(const std::map<int, uint32_t>& table, int keyCode) {
  auto it = table.find(keyCode);
  return it == table.end() ? 0 : it->second;
}

TEST(RemoteKeyTable, EveryCodeOfBothGroups) {
  for (int keyCode = 0; keyCode < 256; ++keyCode) {
    EXPECT_EQ(HostCommandForKey(0, keyCode << 8), Expected(kGroup0, keyCode)) << "group 0 code " << keyCode;
    EXPECT_EQ(HostCommandForKey(1, keyCode << 8), Expected(kGroup1, keyCode)) << "group 1 code " << keyCode;
  }
}

TEST(RemoteKeyTable, OnlyTheLowGroupByteAndCodeBits8To15Count) {
  const uint32_t kNoise[] = {0x00, 0xFF, 0x5A, 0xFFFF0000, 0xA5A500FF, 0xFFFF00FF};
  for (int keyCode = 0; keyCode < 256; ++keyCode)
    for (uint32_t noise : kNoise) {
      // Bits 8 to 15 are zero in all the noise values, so the OR leaves the key code whole: 0x1C
      // with 0xFFFF00FF gives 0xFFFF1CFF.
      const uint32_t code = (static_cast<uint32_t>(keyCode) << 8) | noise;
      ASSERT_EQ(HostCommandForKey(0x100, code), Expected(kGroup0, keyCode)) << keyCode << " " << noise;
      ASSERT_EQ(HostCommandForKey(0xFFFFFF00, code), Expected(kGroup0, keyCode)) << keyCode << " " << noise;
      ASSERT_EQ(HostCommandForKey(0x12345601, code), Expected(kGroup1, keyCode)) << keyCode << " " << noise;
    }
  EXPECT_EQ(HostCommandForKey(0, 0x1C00), 1u);
  EXPECT_EQ(HostCommandForKey(0, 0xFFFF1CFF), 1u);
  // Here 28 sits in bits 0 to 7, so the code read is 0 and the answer is 47, not 1.
  EXPECT_EQ(HostCommandForKey(0, 0x1C), Expected(kGroup0, 0)) << "code in the low byte is not the key";
}

TEST(RemoteKeyTable, OtherGroupsHaveNoKeys) {
  // 0x1FF and 0x102 have the low bytes 0xFF and 2, so dropping the upper bits still does not turn
  // them into group 0 or 1.
  for (uint32_t group : {2u, 3u, 0x7Fu, 0xFFu, 0x1FFu, 0x102u})
    for (int keyCode = 0; keyCode < 256; ++keyCode)
      ASSERT_EQ(HostCommandForKey(group, keyCode << 8), 0u) << "group " << group << " code " << keyCode;
}

}  // namespace
}  // namespace trell
