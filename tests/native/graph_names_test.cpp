// The capture device's name match and the running graph's item name.
#include <gtest/gtest.h>

#include <string>

#include "plugin/core/graph_names.h"

namespace {

// Checks two small UTF-16 name helpers. IsCaptureDeviceName must accept one exact spelling, with
// no case folding, trimming or prefix match, and FormatRotItemName must fill a caller's buffer
// with two hex values and never pass its capacity.
TEST(CaptureDeviceName, OnlyTheWholeExactNameMatches) {
  struct Case {
    const char16_t* name;
    bool match;
  };
  const Case kCases[] = {
      {u"DM1105 AVStream Capture", true},
      {u"dm1105 avstream capture", false},
      {u"DM1105 AVSTREAM CAPTURE", false},
      {u"DM1105 AVStream Capture ", false},
      {u" DM1105 AVStream Capture", false},
      {u"DM1105 AVStream Capture2", false},
      {u"DM1105 AVStream Captur", false},
      {u"DM1105", false},
      {u"", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(trell::IsCaptureDeviceName(c.name), c.match) << std::u16string(c.name).size() << " units";
  }
}

// Keeps the low byte of each unit, which is right only for ASCII, and needs a terminated string.
std::string Narrow(const char16_t* text) {
  std::string s;
  while (*text) s.push_back(static_cast<char>(*text++));
  return s;
}

TEST(RotItemName, ShowsBothValuesInEightLowerCaseDigits) {
  struct Case {
    uint32_t object;
    uint32_t process;
    const char* name;
  };
  const Case kCases[] = {
      {0x0012ABCD, 255, "FilterGraph 0012abcd pid 000000ff"},
      {0, 0, "FilterGraph 00000000 pid 00000000"},
      {0xFFFFFFFF, 0xDEADBEEF, "FilterGraph ffffffff pid deadbeef"},
  };
  for (const Case& c : kCases) {
    char16_t name[trell::kRotItemNameCapacity];
    // 33 is 12 for "FilterGraph ", 8 digits, 5 for " pid " and 8 digits; the terminator is not
    // counted.
    EXPECT_EQ(trell::FormatRotItemName(name, trell::kRotItemNameCapacity, c.object, c.process), 33u);
    EXPECT_EQ(Narrow(name), c.name);
  }
}

TEST(RotItemName, IsCutToTheRoomGiven) {
  // One unit more than the capacity passed, so the last one can reveal an overrun. A room of 12
  // holds 11 characters and the terminator, and the result is the length written, not the full 33.
  char16_t name[13];
  for (char16_t& unit : name) unit = u'#';
  EXPECT_EQ(trell::FormatRotItemName(name, 12, 0x1234, 1), 11u);
  EXPECT_EQ(Narrow(name), "FilterGraph");
  EXPECT_EQ(name[12], u'#') << "written past the room";
}

}  // namespace
