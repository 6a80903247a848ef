#include "plugin/core/diseqc_decode.h"

#include <gtest/gtest.h>

#include "tests/cases/diseqc_cases.h"

namespace trell {
namespace {

TEST(CommittedSwitchPort, NamedMessages) {
  for (const cases::DiseqcCase& c : cases::kDiseqcCases)
    EXPECT_EQ(CommittedSwitchPort(c.length, c.command, c.data), c.port)
        << "length " << int(c.length) << " command " << int(c.command) << " data " << int(c.data);
}

// Every length, command and data byte against the rule: length 4, command 0x38 or 0x39,
// data 0xF0 or above; port from data bits 2 and 3.
TEST(CommittedSwitchPort, EveryMessageFollowsTheRule) {
  for (int length = 0; length < 256; ++length)
    for (int command = 0; command < 256; ++command)
      for (int data = 0; data < 256; ++data) {
        const bool committed = length == 4 && (command == 0x38 || command == 0x39) && data >= 0xF0;
        const int want = committed ? ((data >> 2) & 3) + 1 : 0;
        const int got = CommittedSwitchPort(static_cast<uint8_t>(length), static_cast<uint8_t>(command),
                                            static_cast<uint8_t>(data));
        if (got != want)
          FAIL() << "length " << length << " command " << command << " data " << data << ": " << got
                 << ", want " << want;
      }
}

}  // namespace
}  // namespace trell
