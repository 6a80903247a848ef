/*
 * Converts text between UTF-8 and UTF-16 through single 32-bit code points, and brings a text
 * file's bytes to UTF-8 by the mark at their start. Each conversion loop takes one code point,
 * moves its index past it and appends it in the other form; no state outlives a call. Ill-formed
 * UTF-8 becomes U+FFFD, but surrogate codes pass in both directions, so UTF-16 turned into UTF-8
 * and back gives the same units.
 */
#include "common/utf16.h"

namespace common {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

bool Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point at text[*at], moving *at past it; an ill-formed sequence (a stray or missing
// continuation byte, an overlong form, beyond U+10FFFF) gives U+FFFD for its first byte.
char32_t NextCodePoint(std::string_view text, size_t* at) {
  // The caller keeps *at below text.size(); the lead byte is read without a check.
  const auto lead = static_cast<unsigned char>(text[*at]);
  size_t length = 1;
  char32_t code = 0;
  char32_t lowest = 0;
  if (lead < 0x80) {
    ++*at;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    // `lowest` is the smallest code that needs this length: C0 80 decodes to 0, below 0x80, and is
    // refused further down as overlong.
    length = 2, code = lead & 0x1F, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, lowest = 0x10000;
  } else {
    ++*at;
    return kReplacement;
  }
  // Only the lead byte is passed over when the text ends too early, so E2 82 at the end gives two
  // U+FFFD, the second for the stray 82.
  if (*at + length > text.size()) {
    ++*at;
    return kReplacement;
  }
  for (size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[*at + k]);
    if (!Continuation(byte)) {
      ++*at;
      return kReplacement;
    }
    // Each continuation byte brings six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
    code = (code << 6) | (byte & 0x3F);
  }
  if (code < lowest || code > 0x10FFFF) {
    ++*at;
    return kReplacement;
  }
  *at += length;
  return code;
}

// The reverse of NextCodePoint, for codes up to 0x10FFFF: the lead byte's high bits tell the
// length, and six bits go into each byte after it. 0x20AC becomes E2 82 AC.
void AppendUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool HighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool LowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string Utf16FromUtf8(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: no sequence gives more units than it has bytes (four bytes make two
  // units).
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const char32_t code = NextCodePoint(utf8, &at);
    if (code < 0x10000) {
      out.push_back(static_cast<char16_t>(code));  // a lone surrogate's three bytes come back as it
    } else {
      // The 20 bits left after taking off 0x10000 are split in halves: U+1F600 leaves 0xF600,
      // which gives D83D and DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t at = 0; at < utf16.size(); ++at) {
    const char16_t unit = utf16[at];
    // The bound is tested before the next unit is read; a high surrogate at the end, or one
    // without its low half, goes to the other branch as a code of its own.
    if (HighSurrogate(unit) && at + 1 < utf16.size() && LowSurrogate(utf16[at + 1])) {
      const char32_t code = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{utf16[at + 1]} - 0xDC00);
      AppendUtf8(code, &out);
      ++at;
    } else {
      AppendUtf8(unit, &out);
    }
  }
  return out;
}

char16_t LowerCase(char16_t unit) {
  const auto shifted = [unit](int by) { return static_cast<char16_t>(unit + by); };
  const bool even = unit % 2 == 0;
  // 0xD7 is the multiplication sign, in the midst of the accented capitals, and has no small form.
  if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)) return shifted(0x20);
  // Latin Extended-A pairs each capital with the letter after it, the run 0x139-0x148 and
  // 0x179-0x17E from an odd code on; 0x130, 0x131, 0x138 and 0x149 stand alone.
  if ((unit >= 0x100 && unit <= 0x12F) || (unit >= 0x132 && unit <= 0x137) || (unit >= 0x14A && unit <= 0x177)) {
    return even ? shifted(1) : unit;
  }
  if ((unit >= 0x139 && unit <= 0x148) || (unit >= 0x179 && unit <= 0x17E)) return even ? unit : shifted(1);
  // The small letter of this one lies back in Latin-1, so no shift of its neighbours fits it.
  if (unit == 0x178) return 0xFF;
  if (unit >= 0x391 && unit <= 0x3A9 && unit != 0x3A2) return shifted(0x20);  // Greek
  if (unit >= 0x400 && unit <= 0x40F) return shifted(0x50);                   // Cyrillic Ѐ-Џ
  if (unit >= 0x410 && unit <= 0x42F) return shifted(0x20);                   // Cyrillic А-Я
  return unit;
}

std::string TextAsUtf8(std::string_view bytes) {
  // Bytes shorter than the mark simply compare unequal, so empty input comes back empty.
  const auto startsWith = [bytes](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (startsWith(kUtf8Mark)) return std::string(bytes.substr(kUtf8Mark.size()));
  const bool little = startsWith(kUtf16LittleMark);
  if (!little && !startsWith(kUtf16BigMark)) return std::string(bytes);
  std::u16string units;
  // Starts after the two-byte mark. With the little-endian mark, 41 00 gives 0x0041; with the
  // big-endian one, 00 41 does.
  for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    units.push_back(static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second));
  }
  if (bytes.size() % 2 != 0) units.push_back(0xFFFD);  // a last byte without its pair
  return Utf8FromUtf16(units);
}

}  // namespace common
