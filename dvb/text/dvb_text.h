#pragma once
// DVB text (the names and descriptions of the service information tables) to UTF-8 and back.
// A text's first byte may choose its character table: 0x01-0x0B ISO 8859-5 to -15 (0x08 is
// reserved), 0x10 then a 16-bit number ISO 8859-1 to -15, 0x11 two-byte ISO/IEC 10646, 0x13
// GB2312, 0x14 the Big5 subset of ISO/IEC 10646 (written as 0x11 is), 0x15 UTF-8. Without one
// (a first byte from 0x20) it is the default table: ISO/IEC 6937 with the euro sign at 0xA4.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvb::text {

// The text as UTF-8. Never fails: what cannot be read becomes U+FFFD.
// - The line break (0x8A, or 0xE08A in a two-byte table) reads as "\n"; the other control codes
//   (emphasis on and off, C0 and C1 codes, 0xE080-0xE09F) show nothing.
// - A default-table diacritic gives the accented letter where Unicode has one as a single
//   character, else the letter followed by the combining mark; before a blank, or with no letter
//   after it, the mark alone (its spacing form).
// - A two-byte table's surrogate pair reads as the character it encodes; a lone surrogate and
//   half a unit at the end read as U+FFFD. Invalid UTF-8 reads as U+FFFD per maximal bad run.
// - A table we do not have (0x08, 0x0C-0x0F, 0x12 KS X 1001, 0x16-0x1E, 0x00, or 0x10 with
//   another number): its printable ASCII still reads and each run of other bytes is one U+FFFD.
//   A compressed text (0x1F) reads as one U+FFFD. A selector cut short reads as nothing.
std::string ToUtf8(const uint8_t* bytes, size_t length);

// The tables a text can be written in.
enum class Charset {
  kIso6937,  // the default table; no selector byte
  kIso8859_1,
  kIso8859_2,
  kIso8859_3,
  kIso8859_4,
  kIso8859_5,
  kIso8859_6,
  kIso8859_7,
  kIso8859_8,
  kIso8859_9,
  kIso8859_10,
  kIso8859_11,
  kIso8859_13,
  kIso8859_14,
  kIso8859_15,
  kUcs2,  // 0x11: the Basic Multilingual Plane, two bytes each, big-endian
  kGb2312,
  kUtf8,
};

// The text as DVB text in charset, its selector first (the shortest there is); "\n" is written
// as the line break. Nothing when utf8 is not UTF-8 or holds a character charset cannot carry
// (another control code among them). An empty text is no bytes at all.
std::optional<std::vector<uint8_t>> FromUtf8(std::string_view utf8, Charset charset);

}  // namespace dvb::text
