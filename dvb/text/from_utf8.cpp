// UTF-8 to DVB text, for the simulated sky's names.
#include <algorithm>
#include <utility>

#include "dvb/text/control_codes.h"
#include "dvb/text/dvb_text.h"
#include "dvb/text/selector.h"
#include "dvb/text/tables.h"
#include "dvb/text/utf8.h"

namespace dvb::text {
namespace {

using Bytes = std::vector<uint8_t>;

// A character and the bytes a table writes it with (one byte in the low half when the second is 0).
struct Written {
  char32_t c;
  uint8_t first;
  uint8_t second;
};

// Looks at the character alone, so entries for the same character count as equal and Sorted keeps
// them in the order they were added.
bool ByCharacter(const Written& a, const Written& b) { return a.c < b.c; }

// The table must be sorted by ByCharacter. Where a character occurs twice, lower_bound lands on
// its first entry.
const Written* Find(const std::vector<Written>& table, char32_t c) {
  const auto it = std::lower_bound(table.begin(), table.end(), Written{c, 0, 0}, ByCharacter);
  return it != table.end() && it->c == c ? &*it : nullptr;
}

std::vector<Written> Sorted(std::vector<Written> table) {
  // The stable sort matters: with a plain one, which of two byte pairs a character gets would be
  // left to chance.
  std::stable_sort(table.begin(), table.end(), ByCharacter);
  return table;
}

// The byte of a one-byte table's right half that stands for c; 0 if none.
uint8_t HighByteOf(const char16_t* high, char32_t c) {
  // The right half has 96 places, 0xA0 to 0xFF, so a match at index 4 is byte 0xA4.
  const char16_t* end = high + 96;
  const char16_t* it = std::find(high, end, c);
  // Character 0 is turned away so that it cannot match a zero in the table.
  return c != 0 && it != end ? static_cast<uint8_t>(0xA0 + (it - high)) : 0;
}

bool IsPrintableAscii(char32_t c) { return c >= 0x20 && c < 0x7F; }

bool Iso8859(const std::u32string& text, int part, Bytes* out) {
  for (const char32_t c : text) {
    // The line break is tested first, as "\n" is no printable character and would be refused. 0
    // can mean failure because the bytes written here start at 0x20.
    const uint8_t byte =
        c == '\n' ? kLineBreak : IsPrintableAscii(c) ? static_cast<uint8_t>(c) : HighByteOf(kIso8859High[part], c);
    if (byte == 0) return false;
    out->push_back(byte);
  }
  return true;
}

// The default table's letters written with a diacritic, and the diacritics on their own (before a
// blank); the first pair found for a character wins.
const std::vector<Written>& Iso6937Pairs() {
  // Built on the first call and kept for the life of the program, so pointers from Find stay
  // valid.
  static const std::vector<Written> pairs = [] {
    std::vector<Written> all;
    for (size_t i = 0; i < kComposedLetterCount; ++i) {
      const ComposedLetter& l = kComposedLetters[i];
      all.push_back({l.letter, l.diacritic, l.base});
    }
    for (uint8_t d = 0; d < 16; ++d) {
      // The bare marks go in after the composed letters, which therefore win for a shared
      // character. Slot 2 is written as C2 20.
      if (kDiacritics[d].combining != 0) all.push_back({kDiacritics[d].spacing, static_cast<uint8_t>(0xC0 + d), 0x20});
    }
    return Sorted(all);
  }();
  return pairs;
}

// The one byte the default table writes c with; 0 if none.
uint8_t Iso6937Byte(char32_t c) { return IsPrintableAscii(c) ? static_cast<uint8_t>(c) : HighByteOf(kIso6937High, c); }

// The diacritic whose combining mark is c; 0 if none.
uint8_t DiacriticFor(char32_t c) {
  for (uint8_t d = 0; d < 16; ++d) {
    // The test against 0 keeps an empty slot from matching character 0.
    if (kDiacritics[d].combining != 0 && kDiacritics[d].combining == c) return static_cast<uint8_t>(0xC0 + d);
  }
  return 0;
}

bool Iso6937(const std::u32string& text, Bytes* out) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    const uint8_t byte = c == '\n' ? kLineBreak : Iso6937Byte(c);
    // A letter then a combining mark: the diacritic comes first here.
    const uint8_t diacritic = i + 1 < text.size() ? DiacriticFor(text[i + 1]) : 0;
    // Only a byte above the blank may take the mark, since a diacritic before a blank stands for
    // the mark on its own. "e" and U+0301 become C2 65, the reverse of their Unicode order, and
    // the extra step passes over the mark already written.
    if (byte > 0x20 && byte != kLineBreak && diacritic != 0) {
      out->insert(out->end(), {diacritic, byte});
      ++i;
    } else if (byte != 0) {
      out->push_back(byte);
    } else if (const Written* w = Find(Iso6937Pairs(), c)) {
      // Tried only when no single byte exists, so the shorter form wins.
      out->insert(out->end(), {w->first, w->second});
    } else {
      return false;
    }
  }
  return true;
}

bool Ucs2(const std::u32string& text, Bytes* out) {
  for (const char32_t c : text) {
    const char32_t unit = c == '\n' ? kTwoByteLineBreak : c;
    // Characters beyond 0xFFFF do not fit one unit. The line break is itself in the control range
    // 0xE080-0xE09F, hence the exception.
    if (unit > 0xFFFF || (IsControl(unit) && unit != kTwoByteLineBreak)) return false;
    // High byte first: "A" is 00 41.
    out->insert(out->end(), {static_cast<uint8_t>(unit >> 8), static_cast<uint8_t>(unit & 0xFF)});
  }
  return true;
}

const std::vector<Written>& Gb2312Pairs() {
  static const std::vector<Written> pairs = [] {
    std::vector<Written> all;
    for (size_t row = 0; row < kGb2312Rows; ++row) {
      for (size_t column = 0; column < kGb2312Columns; ++column) {
        const char16_t c = kGb2312[row * kGb2312Columns + column];
        // Empty cells are left out, so Find cannot return a pair for character 0.
        if (c != 0) {
          // Both bytes count from the same first value: row 1, column 2 is kGb2312First + 1, then
          // kGb2312First + 2.
          all.push_back({c, static_cast<uint8_t>(kGb2312First + row), static_cast<uint8_t>(kGb2312First + column)});
        }
      }
    }
    return Sorted(all);
  }();
  return pairs;
}

bool Gb2312(const std::u32string& text, Bytes* out) {
  for (const char32_t c : text) {
    // ASCII and the line break take one byte and are settled before the search, so they never go
    // out as pairs.
    if (c == '\n' || IsPrintableAscii(c)) {
      out->push_back(c == '\n' ? kLineBreak : static_cast<uint8_t>(c));
    } else if (const Written* w = Find(Gb2312Pairs(), c)) {
      out->insert(out->end(), {w->first, w->second});
    } else {
      return false;
    }
  }
  return true;
}

bool Utf8(const std::u32string& text, Bytes* out) {
  std::string written;
  for (const char32_t c : text) {
    if (IsControl(c) && c != '\n') return false;
    // "\n" becomes U+008A, which is C2 8A in UTF-8. A U+008A already in the text is refused above,
    // like other control codes.
    AppendUtf8(c == '\n' ? kLineBreak : c, &written);
  }
  out->insert(out->end(), written.begin(), written.end());
  return true;
}

// Decodes everything before any encoding starts, because Iso6937 has to look one character ahead.
// ReadUtf8 moves i on, and one malformed sequence fails the whole text.
bool Characters(std::string_view utf8, std::u32string* text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    if (!ReadUtf8(bytes, utf8.size(), &i, &c)) return false;
    text->push_back(c);
  }
  return true;
}

// On false, out may already hold the characters before the one refused, so the caller must drop
// it.
bool Encode(const std::u32string& text, const Table& table, Bytes* out) {
  switch (table.coding) {
    case Coding::kIso6937: return Iso6937(text, out);
    case Coding::kIso8859: return Iso8859(text, table.part, out);
    case Coding::kUcs2: return Ucs2(text, out);
    case Coding::kGb2312: return Gb2312(text, out);
    case Coding::kUtf8: return Utf8(text, out);
    default: return false;
  }
}

}  // namespace

std::optional<Bytes> FromUtf8(std::string_view utf8, Charset charset) {
  std::u32string text;
  if (!Characters(utf8, &text)) return std::nullopt;
  Bytes out;
  // Has to come before the selector is added, or an empty text would be written as a selector
  // alone.
  if (text.empty()) return out;
  // "Ab" gives 41 62 in the default table, 01 41 62 in ISO 8859-5 and 10 00 01 41 62 in ISO
  // 8859-1.
  AppendSelector(charset, &out);
  if (!Encode(text, TableOf(charset), &out)) return std::nullopt;
  return out;
}

}  // namespace dvb::text
