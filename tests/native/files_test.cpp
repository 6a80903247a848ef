// Names between UTF-8 and UTF-16, files read whole, and a file replaced only when whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/files.h"
#include "common/utf16.h"
#include "dvb/dvbv5/dvbv5_file.h"

namespace {

namespace fs = std::filesystem;

// Pins down how text and files cross the program's edges. The first tests convert strings in
// memory: valid names must survive both directions, bad bytes must turn into U+FFFD, and a byte
// order mark must select the decoding and then vanish. The FilesTest cases work on real files in a
// folder made for each test. They show that a failed read leaves the caller's string alone, and
// that ReplacingFile collects its output in a .part file beside the target until Commit puts it in
// place.
TEST(Utf16, NamesOfEveryScriptComeBackAsTheyWent) {
  struct Case {
    const char* utf8;
    std::u16string utf16;
  } cases[] = {
      {"dvb_channel.conf", u"dvb_channel.conf"},
      {"T\xC3\xA9l\xC3\xA9 Un", u"T\u00e9l\u00e9 Un"},
      {"\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB2\xD1\x8B\xD0\xB9.conf", u"\u041f\u0435\u0440\u0432\u044b\u0439.conf"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC.ts", u"\u6771\u4eac.ts"},
      {"\xE2\x82\xAC", u"\u20ac"},
      {"\xF0\x9F\x93\xBA tv", u"\U0001F4FA tv"},  // beyond the 16-bit plane: a surrogate pair
      {"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(common::Utf8FromUtf16(c.utf16), c.utf8) << c.utf8;
  }
}

// The count is per byte, not per broken sequence: F4 90 80 80 encodes a value past U+10FFFF and
// gives four replacements, and E6 9D without its third byte gives two. The literal "a\x80" "b" is
// split because b is a hex digit and would join the escape.
TEST(Utf16, BytesThatAreNoUtf8BecomeOneReplacementEach) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"Latin-1 byte", "T\xE9l\xE9", u"T\ufffdl\ufffd"},
      {"stray continuation", "a\x80" "b", u"a\ufffdb"},
      {"cut short at the end", "ab\xE6\x9D", u"ab\ufffd\ufffd"},
      {"overlong slash", "\xC0\xAF", u"\ufffd\ufffd"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
      {"no lead byte form", "\xFF", u"\ufffd"},
  };
  for (const Case& c : cases) EXPECT_EQ(common::Utf16FromUtf8(c.utf8), c.utf16) << c.name;
}

// The UTF-8 in between is not checked, only that the way back restores the same units. A decoder
// that turned the encoded surrogate into U+FFFD, as it does other bad bytes, would name a
// different file.
TEST(Utf16, ALoneSurrogateStillNamesTheSameFile) {
  const std::u16string names[] = {u"a\xD800" "b", u"\xDC00", u"x\xDBFF"};
  for (const std::u16string& name : names) {
    EXPECT_EQ(common::Utf16FromUtf8(common::Utf8FromUtf16(name)), name);
  }
}

TEST(ByteOrderMark, SaysHowTheTextIsWrittenAndIsNoPartOfIt) {
  using namespace std::string_literals;
  // The UTF-16 rows need the s suffix, since a plain literal would end at its first zero byte. In
  // the little-endian row 1F 04 is the unit 0x041F, which becomes D0 9F. In the last row 41 00
  // gives A, and the lone 42 gives one U+FFFD.
  struct Case {
    const char* name;
    std::string bytes, want;
  } cases[] = {
      {"UTF-8 with BOM", "\xEF\xBB\xBF[One]\n", "[One]\n"},
      {"UTF-8", "[One]\n", "[One]\n"},
      {"the mark alone", "\xEF\xBB\xBF", ""},
      {"not a whole mark", "\xEF\xBB[One]", "\xEF\xBB[One]"},
      {"a mark not first", "[One]\xEF\xBB\xBF", "[One]\xEF\xBB\xBF"},
      {"a second mark is the text's", "\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF"},
      {"UTF-16 little-endian", "\xFF\xFE[\0\xe9\0\x1f\x04]\0\n\0"s, "[\xC3\xA9\xD0\x9F]\n"},
      {"UTF-16 big-endian", "\xFE\xFF\0[\0\xe9\x04\x1f\0]"s, "[\xC3\xA9\xD0\x9F]"},
      {"UTF-16 cut in a unit", "\xFF\xFE" "A\0B"s, "A\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(common::TextAsUtf8(c.bytes), c.want) << c.name;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("files_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was broken off can leave its folder behind, and a later run can arrive at the
    // same seed and name.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // Binary mode keeps \n as one byte on every platform. The temporary stream is destroyed at the
  // end of the statement, so the file is closed before the caller reads it.
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A missing file also comes back as an empty string, so tests of absence ask fs::exists instead.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path folder_;
};

TEST_F(FilesTest, AChannelFileSavedWithAByteOrderMarkKeepsItsFirstEntry) {
  const std::string path = Path("\xD0\x9A\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB\xD1\x8B.conf");
  Put(path, "\xEF\xBB\xBF[T\xC3\xA9l\xC3\xA9 Un]\n\tSERVICE_ID = 1\n\tFREQUENCY = 11778000\n\tPOLARIZATION = VERTICAL\n"
            "\tSYMBOL_RATE = 27500000\n\tDELIVERY_SYSTEM = DVBS\n");
  std::string text;
  ASSERT_TRUE(common::ReadWholeFile(path, &text));
  // Left in the text, the mark would stand before the first bracket and spoil the section header.
  // The empty fault list also rules out a mark that was skipped but reported.
  const dvb::dvbv5::TuningFile file = dvb::dvbv5::ParseTuningFile(text);
  ASSERT_EQ(file.entries.size(), 1u);
  EXPECT_EQ(file.entries[0].name, "T\xC3\xA9l\xC3\xA9 Un");
  EXPECT_TRUE(file.faults.empty());
}

TEST_F(FilesTest, AFileThatIsNotThereIsNotRead) {
  std::string text = "kept";
  EXPECT_FALSE(common::ReadWholeFile(Path("absent.conf"), &text));
  EXPECT_EQ(text, "kept");
}

TEST_F(FilesTest, ANewFileTakesTheOldOnesPlaceOnlyWhenCommitted) {
  const std::string path = Path("backup.txt");
  Put(path, "good\n");
  {
    common::ReplacingFile out;
    ASSERT_TRUE(out.Open(path)) << out.error();
    ASSERT_TRUE(out.Write("half", 4));
    EXPECT_EQ(Bytes(path), "good\n");
  }  // left without Commit, as a failed read leaves it
  EXPECT_EQ(Bytes(path), "good\n");
  EXPECT_FALSE(fs::exists(path + ".part"));

  // The same target is opened again, so the abandoned attempt must not stand in the way of a later
  // one.
  common::ReplacingFile out;
  ASSERT_TRUE(out.Open(path)) << out.error();
  ASSERT_TRUE(out.Write("new\n", 4));
  ASSERT_TRUE(out.Commit()) << out.error();
  EXPECT_EQ(Bytes(path), "new\n");
  EXPECT_FALSE(fs::exists(path + ".part"));
}

// The .part file is created in the target's own folder, so a missing folder already shows at Open,
// and the message names the .part path rather than the target.
TEST_F(FilesTest, AFolderThatIsNotThereIsSaidByName) {
  common::ReplacingFile out;
  EXPECT_FALSE(out.Open(Path("absent/backup.txt")));
  EXPECT_NE(out.error().find("cannot write " + Path("absent/backup.txt.part") + ": "), std::string::npos)
      << out.error();
}

// The bytes sit in the C library's buffer until the flush: a full disk shows there, not at
// the write.
TEST_F(FilesTest, AFullDiskAtTheFlushLeavesTheOldFileAsItWas) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
  const std::string path = Path("backup.txt");
  Put(path, "good\n");
  // Open has to follow this link for its output to reach /dev/full. If it removed an existing
  // .part first or insisted on creating a new one, the test would no longer meet a full disk.
  fs::create_symlink("/dev/full", path + ".part");
  common::ReplacingFile out;
  ASSERT_TRUE(out.Open(path)) << out.error();
  // Four bytes fit in the buffer, so this succeeds and the error appears only in Commit, which
  // must then leave the target alone.
  ASSERT_TRUE(out.Write("new\n", 4));
  EXPECT_FALSE(out.Commit());
  EXPECT_NE(out.error().find("No space left on device"), std::string::npos) << out.error();
  EXPECT_EQ(Bytes(path), "good\n");
}

}  // namespace
