/*
 * Converts between code points and UTF-8 bytes, one character per call. The reader checks the
 * second byte against a range chosen by the lead, so the finished value needs no check.
 */
#include "dvb/text/utf8.h"

namespace dvb::text {

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
    return;
  }
  if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  *out += static_cast<char>(0x80 | (c & 0x3F));
}

namespace {

// The range the second byte must fall in after lead (the first byte), which rules out overlong
// forms, surrogates and values above U+10FFFF; lo > hi when lead starts nothing.
struct SecondByte {
  uint8_t lo;
  uint8_t hi;
};

SecondByte SecondAfter(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {0x80, 0xBF};
  if (lead == 0xE0) return {0xA0, 0xBF};
  // Tested before the wider range below, which would let ED A0 80 through as the surrogate U+D800.
  if (lead == 0xED) return {0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {0x80, 0xBF};
  if (lead == 0xF0) return {0x90, 0xBF};
  if (lead == 0xF4) return {0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {0x80, 0xBF};
  return {0xFF, 0x00};
}

size_t LengthOf(uint8_t lead) { return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

}  // namespace

// *pos must be below length on entry, as the lead is read unchecked; *c is set only on success.
bool ReadUtf8(const uint8_t* bytes, size_t length, size_t* pos, char32_t* c) {
  const uint8_t lead = bytes[*pos];
  ++*pos;
  if (lead < 0x80) {
    *c = lead;
    return true;
  }
  const SecondByte second = SecondAfter(lead);
  if (second.lo > second.hi) return false;
  const size_t count = LengthOf(lead);
  // With a count of 3 the mask is 0x0F, so E2 82 AC builds 0x2, 0x82, then 0x20AC.
  char32_t value = lead & (0x7F >> count);
  for (size_t k = 1; k < count; ++k) {
    if (*pos >= length) return false;
    const uint8_t b = bytes[*pos];
    const bool fits = k == 1 ? b >= second.lo && b <= second.hi : b >= 0x80 && b <= 0xBF;
    // The byte that does not fit stays unread, so the next call can start from it.
    if (!fits) return false;
    value = (value << 6) | (b & 0x3F);
    ++*pos;
  }
  *c = value;
  return true;
}

}  // namespace dvb::text
