/*
 * Checks the text of a log line and of the log file's path, both composed into fixed buffers of
 * the capacity the header gives. A line that is too long is cut but still ends in CR LF, while a
 * path that is too long is refused and leaves an empty string.
 */
#include "plugin/core/log_line.h"

#include <gtest/gtest.h>

#include <string>

namespace trell {
namespace {

TEST(LogLine, StampMessageAndLineEnd) {
  char line[kLogLineCapacity];
  std::size_t n = ComposeLogLine(line, LogTime{7, 5, 9}, "Cannot connect pins");
  EXPECT_EQ(std::string(line, n), "07:05:09 Cannot connect pins\r\n");
  // 8 for the stamp, 1 space, 19 for the message and 2 for CR LF.
  EXPECT_EQ(n, 30u);
  n = ComposeLogLine(line, LogTime{23, 59, 0}, "Error on %s", "HalSetTSPassMode");
  EXPECT_EQ(std::string(line, n), "23:59:00 Error on HalSetTSPassMode\r\n");
}

TEST(LogLine, OverlongMessageIsCutAndKeepsItsLineEnd) {
  char line[kLogLineCapacity];
  std::string huge(5000, 'x');
  std::size_t n = ComposeLogLine(line, LogTime{1, 2, 3}, "%s", huge.c_str());
  ASSERT_EQ(n, kLogLineCapacity - 1);
  EXPECT_EQ(std::string(line + n - 2, 2), "\r\n");
  EXPECT_EQ(line[n], '\0');
  EXPECT_EQ(std::string(line, 9), "01:02:03 ");
}

TEST(LogPath, AppendsTheFileNameEvenAfterADriveRoot) {
  char path[kLogPathCapacity];
  ASSERT_TRUE(ComposeLogPath(path, "C:\\host", 7));
  EXPECT_STREQ(path, "C:\\host\\Kavelo_Trell.log");
  ASSERT_TRUE(ComposeLogPath(path, "C:\\", 3));
  EXPECT_STREQ(path, "C:\\\\Kavelo_Trell.log");
}

TEST(LogPath, APathThatDoesNotFitIsRefused) {
  char path[kLogPathCapacity];
  const std::size_t name = sizeof kLogFileName - 1;
  // The longest folder that fits: the name's length includes its leading backslash, and one byte
  // stays for the terminator.
  std::string fits(kLogPathCapacity - 1 - name, 'd');
  EXPECT_TRUE(ComposeLogPath(path, fits.c_str(), fits.size()));
  EXPECT_EQ(std::string(path).size(), kLogPathCapacity - 1);
  std::string tooLong = fits + "d";
  EXPECT_FALSE(ComposeLogPath(path, tooLong.c_str(), tooLong.size()));
  EXPECT_STREQ(path, "");
}

}  // namespace
}  // namespace trell
