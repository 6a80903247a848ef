#pragma once
// UTF-8 as DVB text reads and writes it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace dvb::text {

constexpr char32_t kReplacement = 0xFFFD;

// Appends c (a scalar value) in UTF-8.
void AppendUtf8(char32_t c, std::string* out);

// Reads the character at *pos into *c and moves *pos past it. On a malformed sequence, false and
// *pos past its longest start that could have been valid (at least one byte), as Unicode counts
// one U+FFFD for it.
bool ReadUtf8(const uint8_t* bytes, size_t length, size_t* pos, char32_t* c);

}  // namespace dvb::text
