/*
 * Translates between the selector bytes at the start of a DVB text and the character table they
 * choose. Select serves reading: it returns the table and the offset where the characters begin.
 * TableOf and AppendSelector serve writing and use the same constants, so a selector written here
 * is read back as the same table. Nothing is kept between calls.
 */
#include "dvb/text/selector.h"

namespace dvb::text {
namespace {

constexpr uint8_t kFirstPartSelector = 0x01;  // ISO 8859-5, and so on
constexpr uint8_t kLastPartSelector = 0x0B;   // ISO 8859-15
constexpr int kFirstPartSelected = 5;
constexpr int kNoSuchPart = 12;
constexpr uint8_t kTableNumber = 0x10;
constexpr uint8_t kUcs2Selector = 0x11;
constexpr uint8_t kGb2312Selector = 0x13;
constexpr uint8_t kBig5SubsetSelector = 0x14;
constexpr uint8_t kUtf8Selector = 0x15;
constexpr uint8_t kCompressedSelector = 0x1F;

Selection Part(int part, size_t start) {
  // Part 12 falls inside the range but has no table; selector 0x08 leads to it, as does number 12
  // after 0x10. Both come out as kUnknown, with the offset still past the selector.
  const bool known = part >= 1 && part <= 15 && part != kNoSuchPart;
  return {known ? Table{Coding::kIso8859, part} : Table{Coding::kUnknown, 0}, start};
}

Selection ByNumber(const uint8_t* bytes, size_t length) {
  // A selector cut short puts the offset at the end, leaving no characters to read.
  if (length < 3) return {{Coding::kUnknown, 0}, length};
  // High byte first: 10 00 02 chooses part 2, and the text begins at byte 3.
  const int number = (bytes[1] << 8) | bytes[2];
  return Part(number, 3);
}

// The enum has no part 12, so its values cannot stand in for part numbers: kIso8859_13 has the
// value 12.
int PartOf(Charset charset) {
  switch (charset) {
    case Charset::kIso8859_1: return 1;
    case Charset::kIso8859_2: return 2;
    case Charset::kIso8859_3: return 3;
    case Charset::kIso8859_4: return 4;
    case Charset::kIso8859_5: return 5;
    case Charset::kIso8859_6: return 6;
    case Charset::kIso8859_7: return 7;
    case Charset::kIso8859_8: return 8;
    case Charset::kIso8859_9: return 9;
    case Charset::kIso8859_10: return 10;
    case Charset::kIso8859_11: return 11;
    case Charset::kIso8859_13: return 13;
    case Charset::kIso8859_14: return 14;
    case Charset::kIso8859_15: return 15;
    default: return 0;
  }
}

}  // namespace

Selection Select(const uint8_t* bytes, size_t length) {
  // The length is tested first, so bytes is not read for an empty text. A first byte from 0x20 is
  // already a character, hence offset 0.
  if (length == 0 || bytes[0] >= 0x20) return {{Coding::kIso6937, 0}, 0};
  const uint8_t selector = bytes[0];
  if (selector >= kFirstPartSelector && selector <= kLastPartSelector) {
    // 0x01 gives part 5 and 0x0B part 15.
    return Part(selector - kFirstPartSelector + kFirstPartSelected, 1);
  }
  switch (selector) {
    case kTableNumber: return ByNumber(bytes, length);
    case kUcs2Selector:
    // Both selectors are followed by two-byte units, so one decoder serves them.
    case kBig5SubsetSelector: return {{Coding::kUcs2, 0}, 1};
    case kGb2312Selector: return {{Coding::kGb2312, 0}, 1};
    case kUtf8Selector: return {{Coding::kUtf8, 0}, 1};
    // Steps over a second byte too, but never past the end when the text is the selector alone.
    case kCompressedSelector: return {{Coding::kCompressed, 0}, length < 2 ? length : 2};
    default: return {{Coding::kUnknown, 0}, 1};
  }
}

Table TableOf(Charset charset) {
  switch (charset) {
    case Charset::kIso6937: return {Coding::kIso6937, 0};
    case Charset::kUcs2: return {Coding::kUcs2, 0};
    case Charset::kGb2312: return {Coding::kGb2312, 0};
    case Charset::kUtf8: return {Coding::kUtf8, 0};
    // Only the ISO 8859 charsets get here, so PartOf does not fall to its 0. A new charset of
    // another kind needs its own case above.
    default: return {Coding::kIso8859, PartOf(charset)};
  }
}

void AppendSelector(Charset charset, std::vector<uint8_t>* out) {
  const Table t = TableOf(charset);
  switch (t.coding) {
    case Coding::kIso8859:
      // The one-byte selectors start at part 5, so parts 1 to 4 need the three-byte form.
      if (t.part < kFirstPartSelected) {
        out->insert(out->end(), {kTableNumber, 0x00, static_cast<uint8_t>(t.part)});
      } else {
        // The reverse of the sum in Select: part 5 is 0x01, part 15 is 0x0B.
        out->push_back(static_cast<uint8_t>(t.part - kFirstPartSelected + kFirstPartSelector));
      }
      return;
    case Coding::kUcs2: out->push_back(kUcs2Selector); return;
    case Coding::kGb2312: out->push_back(kGb2312Selector); return;
    case Coding::kUtf8: out->push_back(kUtf8Selector); return;
    // The default table gets no selector; Select knows it by a first byte from 0x20.
    default: return;
  }
}

}  // namespace dvb::text
