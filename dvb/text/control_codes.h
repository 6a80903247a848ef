#pragma once
// The control codes of DVB text as the code points the tables give them.
namespace dvb::text {

// The line break: 0x8A of a one-byte table, 0xE08A of a two-byte one.
constexpr char32_t kLineBreak = 0x8A;
constexpr char32_t kTwoByteLineBreak = 0xE08A;

inline bool IsLineBreak(char32_t c) { return c == kLineBreak || c == kTwoByteLineBreak; }

// Codes with nothing to show: C0 and C1 (0x86 and 0x87 turn emphasis on and off), DEL, and the
// two-byte tables' 0xE080-0xE09F, as well as the line break.
inline bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xE080 && c <= 0xE09F); }

}  // namespace dvb::text
