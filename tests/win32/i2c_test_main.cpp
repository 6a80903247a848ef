// gtest's main, or the second process of the two-process test when started with its switch.
#include <gtest/gtest.h>

#include <string.h>

#include "tests/win32/support/i2c_child.h"

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], kBusChildSwitch) == 0) return RunBusChild(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
