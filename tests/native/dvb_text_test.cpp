// DVB text to UTF-8 and back: each table's letters, the control codes, texts cut short, the
// tables we do not have, and what the writer refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvb/text/dvb_text.h"

namespace {

using dvb::text::Charset;
using Bytes = std::vector<uint8_t>;

// The length goes along with the pointer, so a text may hold zero bytes, as the selector 0x10 0x00
// 0x02 does, without ending there.
std::string Read(const Bytes& bytes) { return dvb::text::ToUtf8(bytes.data(), bytes.size()); }

// One text as it comes off the air, selector included, and the whole reading expected of it.
struct ReadCase {
  const char* what;
  Bytes bytes;
  // Compared up to its first zero byte, so an expected reading cannot itself contain a NUL.
  const char* utf8;
};

// EXPECT, not ASSERT: a failing row is reported by its label and the rows after it still run.
void ExpectReads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) EXPECT_EQ(Read(c.bytes), c.utf8) << c.what;
}

// A first byte below 0x20 selects the table; with none, the default table reads the text from its
// first byte. 0xA4 tells the tables apart: the euro in the default table and under 0x0B, but ¤
// under 0x10 0x00 0x01. The surrogate row works out as 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
TEST(DvbTextRead, EachTableByItsSelector) {
  ExpectReads({
      {"default table, diacritics before letters", {'T', 0xC2, 'e', 'l', 0xC2, 'e'}, "Télé"},
      {"default table's euro sign", {'1', '0', 0xA4}, "10€"},
      {"default table's own letters", {0xE8, 0xF3, 0xFB, 0xEA}, "ŁðßŒ"},
      {"0x01 ISO 8859-5", {0x01, 0xBF, 0xD5, 0xE0, 0xD2, 0xEB, 0xD9}, "Первый"},
      {"0x03 ISO 8859-7", {0x03, 0xC5, 0xD1, 0xD4, ' ', 0xE1}, "ΕΡΤ α"},
      {"0x05 ISO 8859-9", {0x05, 'T', 0xFC, 'r', 'k', 0xFE, 'a', 't'}, "Türkşat"},
      {"0x0B ISO 8859-15", {0x0B, 0xA4, 0xBD}, "€œ"},
      {"0x10 0x00 0x02 ISO 8859-2", {0x10, 0x00, 0x02, 0xA3, 0xF3, 'd', 0xBC}, "Łódź"},
      {"0x10 0x00 0x05 as 0x01", {0x10, 0x00, 0x05, 0xBF}, "П"},
      {"0x10 0x00 0x01 ISO 8859-1", {0x10, 0x00, 0x01, 0xE9, 0xA4}, "é¤"},
      {"0x11 two-byte", {0x11, 0x04, 0x1F, 0x00, 0x20, 0x4E, 0x2D}, "П 中"},
      {"0x11 surrogate pair", {0x11, 0xD8, 0x3D, 0xDE, 0x00}, "😀"},
      {"0x14 written as 0x11", {0x14, 0x81, 0xFA, 0x89, 0x96}, "臺視"},
      {"0x13 GB2312", {0x13, 'C', 'C', 'T', 'V', 0xD6, 0xD0, 0xCE, 0xC4}, "CCTV中文"},
      {"0x15 UTF-8", {0x15, 0xC4, 0x8C, 'T', ' ', 0xE2, 0x82, 0xAC}, "ČT €"},
      {"empty", {}, ""},
  });
}

// The table puts the mark before its letter and Unicode puts it after, so 0xC2 'q' must come out
// swapped, as q and then U+0301. A mark that finds no letter is shown alone and takes nothing with
// it: in 0xC2 0xC2 'e' the first acute stands by itself and the second still composes é. An
// undefined slot costs one U+FFFD and leaves the next letter alone.
TEST(DvbTextRead, DiacriticsWithoutAPrecomposedLetter) {
  ExpectReads({
      {"no such letter: letter then mark", {0xC2, 'q'}, "q\u0301"},
      {"on a letter of the right half", {0xC2, 0xE1}, "Ǽ"},
      {"beyond ISO 6937's own pairs", {0xC8, 'w', 0xC7, 'B'}, "ẅḂ"},
      {"before a blank: the mark alone", {0xC2, ' ', 0xC1, ' ', 0xCF, ' '}, "´`ˇ"},
      {"at the end", {'a', 0xCB}, "a¸"},
      {"before another diacritic", {0xC2, 0xC2, 'e'}, "´é"},
      {"before a control code", {0xC8, 0x8A, 'a'}, "¨\na"},
      {"undefined diacritic slots", {0xC9, 'a', 0xCC, 'b', 0xC0}, "\uFFFDa\uFFFDb\uFFFD"},
  });
}

// The line break has a form in each encoding: 0x8A in the one-byte tables and GB2312, 0xE0 0x8A in
// the two-byte table, 0xC2 0x8A in UTF-8. An ASCII line feed, 0x0A, is dropped like the other
// controls. The 0x01 that ends the UTF-8 row is such a control too, as a selector counts only at
// the front.
TEST(DvbTextRead, ControlCodes) {
  ExpectReads({
      {"default table", {'a', 0x86, 'b', 0x87, 'c', 0x8A, 'd'}, "abc\nd"},
      {"C0 and other C1 codes", {'a', 0x0A, 0x0D, 0x7F, 0x80, 0x9F, 'b'}, "ab"},
      {"one-byte table", {0x01, 0x86, 0xBF, 0x87, 0x8A, 0xD5}, "П\nе"},
      {"two-byte table", {0x11, 0xE0, 0x86, 0x00, 'A', 0xE0, 0x87, 0xE0, 0x8A, 0x00, 'B', 0xE0, 0x9F}, "A\nB"},
      {"UTF-8", {0x15, 'a', 0xC2, 0x86, 'b', 0xC2, 0x8A, 'c', 0x01}, "ab\nc"},
      {"GB2312", {0x13, 0xD6, 0xD0, 0x8A, 'a', 0x86}, "中\na"},
  });
}

// The number of U+FFFD shows how many bytes each error takes. A sequence that was valid until it
// was cut, 0xE2 0x82, gives one; 0xF4 0x90 0x80 0x80 gives four, since 0x90 cannot follow 0xF4 and
// each byte then fails alone. A byte that breaks a sequence but is good itself, like the 'A' after
// 0xC3, is still read. A selector with no text behind it gives an empty string.
TEST(DvbTextRead, CutShortOrMalformed) {
  ExpectReads({
      {"a lone 0x10", {0x10}, ""},
      {"0x10 without its table's low byte", {0x10, 0x00}, ""},
      {"a lone 0x1F", {0x1F}, ""},
      {"half a two-byte unit", {0x11, 0x00, 'A', 0x00}, "A\uFFFD"},
      {"a lone high surrogate", {0x11, 0xD8, 0x3D, 0x00, 'A'}, "\uFFFDA"},
      {"a lone low surrogate", {0x11, 0xDE, 0x00}, "\uFFFD"},
      {"a high surrogate cut short", {0x11, 0xD8, 0x3D, 0xDE}, "\uFFFD\uFFFD"},
      {"a cut UTF-8 sequence", {0x15, 'a', 0xE2, 0x82}, "a\uFFFD"},
      {"a bad UTF-8 continuation", {0x15, 0xC3, 'A'}, "\uFFFDA"},
      {"an overlong UTF-8 form", {0x15, 0xC0, 0xAF}, "\uFFFD\uFFFD"},
      {"a UTF-8 surrogate", {0x15, 0xED, 0xA0, 0x80}, "\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", {0x15, 0xF4, 0x90, 0x80, 0x80}, "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a GB2312 pair cut short", {0x13, 'a', 0xD6}, "a\uFFFD"},
      {"a GB2312 lead before ASCII", {0x13, 0xD6, 'a'}, "\uFFFDa"},
      {"an unassigned GB2312 pair", {0x13, 0xAA, 0xA1, 'a'}, "\uFFFDa"},
      {"an undefined ISO 8859-7 byte", {0x03, 0xAE}, "\uFFFD"},
      {"an undefined default-table byte", {0xA6}, "\uFFFD"},
  });
}

// Without the table nobody knows how many bytes make a character, so a run of high bytes becomes a
// single U+FFFD: four in the 0x12 row, and 0xE0 0x8A in the 0x08 row, where 0x8A is no line break.
// Compressed text gives one U+FFFD for everything, its ASCII-looking bytes included.
TEST(DvbTextRead, TablesWeDoNotHaveKeepTheirAscii) {
  ExpectReads({
      {"0x12 KS X 1001", {0x12, 'K', 'B', 'S', ' ', 0xB0, 0xA1, 0xB3, 0xAA}, "KBS \uFFFD"},
      {"0x08 reserved", {0x08, 'A', 0xE0, 0x8A, 'B'}, "A\uFFFDB"},
      {"0x0C reserved", {0x0C, 'A', 'B'}, "AB"},
      {"0x1E reserved", {0x1E, 0xFF, 'x'}, "\uFFFDx"},
      {"0x00", {0x00, 'x'}, "x"},
      {"0x10 with ISO 8859-12, which is none", {0x10, 0x00, 0x0C, 'x', 0xE0}, "x\uFFFD"},
      {"0x10 with a high byte", {0x10, 0x01, 0x01, 'x'}, "x"},
      {"0x1F compressed", {0x1F, 0x01, 'a', 'b', 'c'}, "\uFFFD"},
      {"0x1F with no text", {0x1F, 0x01}, ""},
  });
}

// The default table is written without a selector, and an empty text stays empty even where the
// charset has one.
TEST(DvbTextWrite, SelectorAndTable) {
  struct Case {
    const char* utf8;
    Charset charset;
    // The exact bytes expected, selector included.
    Bytes bytes;
  } cases[] = {
      {"Télé", Charset::kIso6937, {'T', 0xC2, 'e', 'l', 0xC2, 'e'}},
      {"10€", Charset::kIso6937, {'1', '0', 0xA4}},
      {"q\u0301", Charset::kIso6937, {0xC2, 'q'}},  // a letter and its mark
      {"´¨", Charset::kIso6937, {0xC2, ' ', 0xC8, ' '}},
      {"a\nb", Charset::kIso6937, {'a', 0x8A, 'b'}},
      {"Первый", Charset::kIso8859_5, {0x01, 0xBF, 0xD5, 0xE0, 0xD2, 0xEB, 0xD9}},
      {"ΕΡΤ", Charset::kIso8859_7, {0x03, 0xC5, 0xD1, 0xD4}},
      {"Türkşat", Charset::kIso8859_9, {0x05, 'T', 0xFC, 'r', 'k', 0xFE, 'a', 't'}},
      {"€", Charset::kIso8859_15, {0x0B, 0xA4}},
      {"Łódź", Charset::kIso8859_2, {0x10, 0x00, 0x02, 0xA3, 0xF3, 'd', 0xBC}},
      {"é", Charset::kIso8859_1, {0x10, 0x00, 0x01, 0xE9}},
      {"П\n中", Charset::kUcs2, {0x11, 0x04, 0x1F, 0xE0, 0x8A, 0x4E, 0x2D}},
      {"CCTV中文", Charset::kGb2312, {0x13, 'C', 'C', 'T', 'V', 0xD6, 0xD0, 0xCE, 0xC4}},
      {"ČT\n😀", Charset::kUtf8, {0x15, 0xC4, 0x8C, 'T', 0xC2, 0x8A, 0xF0, 0x9F, 0x98, 0x80}},
      {"", Charset::kUtf8, {}},
  };
  for (const Case& c : cases) {
    const auto bytes = dvb::text::FromUtf8(c.utf8, c.charset);
    // Stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(bytes.has_value()) << c.utf8;
    EXPECT_EQ(*bytes, c.bytes) << c.utf8;
  }
}

// Where reading puts U+FFFD, writing gives no value at all: one character the table lacks refuses
// the whole text, as in "10€" for Latin-1, whose digits would fit. A mark on a blank is refused
// because 0xC2 0x20 reads back as the mark alone.
TEST(DvbTextWrite, RefusesWhatTheTableCannotCarry) {
  struct Case {
    const char* what;
    const char* utf8;
    Charset charset;
  } cases[] = {
      {"Cyrillic in Latin-1", "Пе", Charset::kIso8859_1},
      {"the euro in Latin-1", "10€", Charset::kIso8859_1},
      {"Chinese in the default table", "中", Charset::kIso6937},
      {"a combining mark with no letter", "\u0301a", Charset::kIso6937},
      {"a mark the default table lacks", "a\u0323", Charset::kIso6937},
      {"a mark on a blank", " \u0301", Charset::kIso6937},
      {"beyond the two-byte plane", "😀", Charset::kUcs2},
      {"a Polish letter in GB2312", "ą", Charset::kGb2312},
      {"a C0 control", "a\tb", Charset::kUtf8},
      {"a C1 control", "a\u0086b", Charset::kUcs2},
      {"a two-byte control", "a\uE086b", Charset::kUtf8},
      {"not UTF-8", "\xC3", Charset::kIso6937},
      {"a UTF-8 surrogate", "\xED\xA0\x80", Charset::kUtf8},
  };
  for (const Case& c : cases) EXPECT_FALSE(dvb::text::FromUtf8(c.utf8, c.charset).has_value()) << c.what;
}

}  // namespace
