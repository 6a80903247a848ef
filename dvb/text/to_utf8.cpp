// DVB text to UTF-8, table by table.
#include <algorithm>

#include "dvb/text/control_codes.h"
#include "dvb/text/dvb_text.h"
#include "dvb/text/selector.h"
#include "dvb/text/tables.h"
#include "dvb/text/utf8.h"

namespace dvb::text {
namespace {

// What a character of the text shows.
void Show(char32_t c, std::string* out) {
  if (IsLineBreak(c)) {
    *out += '\n';
  } else if (!IsControl(c)) {
    AppendUtf8(c, out);
  }
}

// A one-byte table's character: the left half is ASCII and the one-byte control codes.
char32_t FromHigh(const char16_t* high, uint8_t byte) {
  if (byte < 0xA0) return byte;
  return high[byte - 0xA0] != 0 ? high[byte - 0xA0] : kReplacement;
}

void Iso8859(const uint8_t* text, size_t length, int part, std::string* out) {
  for (size_t i = 0; i < length; ++i) Show(FromHigh(kIso8859High[part], text[i]), out);
}

const Diacritic* DiacriticAt(uint8_t byte) {
  if (byte < 0xC0 || byte > 0xCF || kDiacritics[byte - 0xC0].combining == 0) return nullptr;
  return &kDiacritics[byte - 0xC0];
}

// The character a byte after a diacritic stands for, or 0 if it is no letter to sit on.
char32_t BaseAt(uint8_t byte) {
  if (byte > 0x20 && byte < 0x7F) return byte;
  return byte >= 0xA0 ? kIso6937High[byte - 0xA0] : 0;
}

char32_t Composed(uint8_t diacritic, uint8_t base) {
  const ComposedLetter* end = kComposedLetters + kComposedLetterCount;
  const ComposedLetter* it = std::lower_bound(kComposedLetters, end, ComposedLetter{diacritic, base, 0},
                                              [](const ComposedLetter& a, const ComposedLetter& b) {
                                                return a.diacritic != b.diacritic ? a.diacritic < b.diacritic
                                                                                  : a.base < b.base;
                                              });
  return it != end && it->diacritic == diacritic && it->base == base ? it->letter : 0;
}

// A diacritic and what follows it; how many bytes they took.
size_t Accented(const Diacritic& d, const uint8_t* text, size_t length, size_t i, std::string* out) {
  const uint8_t next = i + 1 < length ? text[i + 1] : 0;
  if (next == 0x20) {
    Show(d.spacing, out);
    return 2;
  }
  const char32_t base = BaseAt(next);
  if (base == 0) {
    Show(d.spacing, out);
    return 1;
  }
  const char32_t letter = Composed(text[i], next);
  if (letter != 0) {
    Show(letter, out);
  } else {
    Show(base, out);
    Show(d.combining, out);
  }
  return 2;
}

void Iso6937(const uint8_t* text, size_t length, std::string* out) {
  size_t i = 0;
  while (i < length) {
    const Diacritic* d = DiacriticAt(text[i]);
    if (d != nullptr) {
      i += Accented(*d, text, length, i, out);
      continue;
    }
    Show(FromHigh(kIso6937High, text[i]), out);
    ++i;
  }
}

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void Ucs2(const uint8_t* text, size_t length, std::string* out) {
  size_t i = 0;
  while (i + 1 < length) {
    char32_t unit = (text[i] << 8) | text[i + 1];
    i += 2;
    const char32_t next = i + 1 < length ? (text[i] << 8) | text[i + 1] : 0;
    if (IsHighSurrogate(unit) && IsLowSurrogate(next)) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
      i += 2;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      unit = kReplacement;
    }
    Show(unit, out);
  }
  if (i < length) Show(kReplacement, out);  // half a unit
}

// A GB2312 pair's character; 0 if the two bytes are no pair the table has.
char32_t Gb2312Pair(uint8_t lead, uint8_t trail) {
  const size_t row = lead - kGb2312First;
  const size_t column = trail - kGb2312First;
  if (lead < kGb2312First || row >= kGb2312Rows || trail < kGb2312First || column >= kGb2312Columns) return 0;
  return kGb2312[row * kGb2312Columns + column];
}

bool IsTrail(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }

// EUC form: ASCII and the one-byte control codes below 0xA0, pairs from 0xA1.
void Gb2312(const uint8_t* text, size_t length, std::string* out) {
  size_t i = 0;
  while (i < length) {
    const uint8_t lead = text[i];
    if (lead < 0xA0) {
      Show(lead, out);
      ++i;
      continue;
    }
    const bool pair = IsTrail(lead) && i + 1 < length && IsTrail(text[i + 1]);
    const char32_t c = pair ? Gb2312Pair(lead, text[i + 1]) : 0;
    Show(c != 0 ? c : kReplacement, out);
    i += pair ? 2 : 1;
  }
}

void Utf8(const uint8_t* text, size_t length, std::string* out) {
  size_t i = 0;
  while (i < length) {
    char32_t c = 0;
    Show(ReadUtf8(text, length, &i, &c) ? c : kReplacement, out);
  }
}

// A table we do not have: printable ASCII, and one U+FFFD for each run of anything else.
void Unknown(const uint8_t* text, size_t length, std::string* out) {
  bool inRun = false;
  for (size_t i = 0; i < length; ++i) {
    const bool ascii = text[i] >= 0x20 && text[i] < 0x7F;
    if (ascii) {
      *out += static_cast<char>(text[i]);
    } else if (!inRun) {
      AppendUtf8(kReplacement, out);
    }
    inRun = !ascii;
  }
}

}  // namespace

std::string ToUtf8(const uint8_t* bytes, size_t length) {
  const Selection s = Select(bytes, length);
  const uint8_t* text = bytes + s.textStart;
  const size_t left = length - s.textStart;
  std::string out;
  switch (s.table.coding) {
    case Coding::kIso6937: Iso6937(text, left, &out); break;
    case Coding::kIso8859: Iso8859(text, left, s.table.part, &out); break;
    case Coding::kUcs2: Ucs2(text, left, &out); break;
    case Coding::kGb2312: Gb2312(text, left, &out); break;
    case Coding::kUtf8: Utf8(text, left, &out); break;
    case Coding::kUnknown: Unknown(text, left, &out); break;
    case Coding::kCompressed:
      if (left > 0) AppendUtf8(kReplacement, &out);
      break;
  }
  return out;
}

}  // namespace dvb::text
