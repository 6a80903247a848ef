// DVB text read beside glibc's iconv, every byte or byte pair of each table, and every character
// a table carries written and read back. Where we differ from iconv on purpose:
// - control codes: iconv gives C0, DEL and C1 as characters; we show the line break (0x8A,
//   U+E08A) as "\n" and the others as nothing (Shown applies that to iconv's reading);
// - what iconv refuses we read as U+FFFD, bar these: the default table's euro sign at 0xA4,
//   a diacritic on a letter ISO 6937 does not pair it with (the precomposed letter, else the
//   letter and the combining mark), the grave, circumflex and tilde before a blank (their ASCII
//   forms), and two-byte surrogate pairs, which iconv's UCS-2 refuses and its UTF-16 reads.
#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dvb/text/dvb_text.h"

namespace {

using dvb::text::Charset;
using Bytes = std::vector<uint8_t>;

const std::string kReplacement = "\uFFFD";

std::string Read(const Bytes& bytes) { return dvb::text::ToUtf8(bytes.data(), bytes.size()); }

template <typename... Values>
Bytes Of(Values... bytes) {
  return {static_cast<uint8_t>(bytes)...};
}

Bytes Joined(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// glibc's converter from one charset to code points.
class Iconv {
 public:
  explicit Iconv(const char* from) : cd_(iconv_open("UTF-32BE", from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The characters, or nothing when iconv refuses any byte or finds the last cut short.
  std::optional<std::u32string> Read(const Bytes& bytes) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> in(bytes.begin(), bytes.end());
    unsigned char out[64];
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof(out);
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
    std::u32string text;
    for (const unsigned char* p = out; p < reinterpret_cast<unsigned char*>(outPtr); p += 4) {
      text += static_cast<char32_t>((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
    }
    return text;
  }

 private:
  iconv_t cd_;
};

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// iconv's characters as a DVB receiver shows them: the line break as "\n", other controls dropped.
std::string Shown(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) {
    if (c == 0x8A || c == 0xE08A) {
      out += '\n';
    } else if (!(c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xE080 && c <= 0xE09F))) {
      AppendUtf8(c, &out);
    }
  }
  return out;
}

// Reads text, a DVB text with selector in front, beside iconv's charset; unless, where iconv
// refuses it, the reading is U+FFFD. What iconv refuses that we read otherwise is counted; the
// texts we read otherwise on purpose are listed with our reading.
struct Differential {
  Iconv iconv;
  std::map<Bytes, std::string> known;
  size_t refusedReadOtherwise = 0;

  explicit Differential(const char* charset, std::map<Bytes, std::string> differences = {})
      : iconv(charset), known(std::move(differences)) {}

  void Check(const Bytes& selector, const Bytes& text) {
    const std::string ours = Read(Joined(selector, text));
    const std::optional<std::u32string> theirs = iconv.Read(text);
    const auto difference = known.find(text);
    if (difference != known.end()) {
      EXPECT_EQ(ours, difference->second) << Describe(selector, text);
    } else if (theirs) {
      EXPECT_EQ(ours, Shown(*theirs)) << Describe(selector, text);
    } else if (ours.find(kReplacement) == std::string::npos) {
      ++refusedReadOtherwise;
    }
  }

  static std::string Describe(const Bytes& selector, const Bytes& text) {
    std::string s;
    char hex[4];
    for (const uint8_t b : Joined(selector, text)) {
      snprintf(hex, sizeof(hex), "%02X ", b);
      s += hex;
    }
    return s;
  }
};

struct Part {
  int number;
  Charset charset;
  Bytes selector;
};

const std::vector<Part>& Parts() {
  static const std::vector<Part> parts = {
      {1, Charset::kIso8859_1, {0x10, 0x00, 0x01}},  {2, Charset::kIso8859_2, {0x10, 0x00, 0x02}},
      {3, Charset::kIso8859_3, {0x10, 0x00, 0x03}},  {4, Charset::kIso8859_4, {0x10, 0x00, 0x04}},
      {5, Charset::kIso8859_5, {0x01}},              {6, Charset::kIso8859_6, {0x02}},
      {7, Charset::kIso8859_7, {0x03}},              {8, Charset::kIso8859_8, {0x04}},
      {9, Charset::kIso8859_9, {0x05}},              {10, Charset::kIso8859_10, {0x06}},
      {11, Charset::kIso8859_11, {0x07}},            {13, Charset::kIso8859_13, {0x09}},
      {14, Charset::kIso8859_14, {0x0A}},            {15, Charset::kIso8859_15, {0x0B}},
  };
  return parts;
}

TEST(DvbTextBesideIconv, Iso8859EveryByteOfEveryPart) {
  for (const Part& part : Parts()) {
    const std::string name = "ISO-8859-" + std::to_string(part.number);
    Differential d(name.c_str());
    ASSERT_TRUE(d.iconv.ok()) << name;
    const Bytes byNumber = Of(0x10, 0x00, part.number);
    for (int b = 0; b < 256; ++b) {
      d.Check(part.selector, Of(b));
      d.Check(byNumber, Of(b));
    }
    EXPECT_EQ(d.refusedReadOtherwise, 0u) << name;
  }
}

TEST(DvbTextBesideIconv, DefaultTableEveryByteAndDiacriticPair) {
  // The euro sign, and two glibc reads otherwise: 0xD0 as the em dash (ISO 6937's is the
  // horizontal bar) and 0xE2 as Icelandic eth (ISO 6937's is D with stroke, beside its small
  // form at 0xF2).
  Differential d("ISO_6937", {{{0xA4}, "€"}, {{0xD0}, "―"}, {{0xE2}, "Đ"}});
  ASSERT_TRUE(d.iconv.ok());
  for (int b = 0; b < 256; ++b) {
    if (b >= 0xC1 && b <= 0xCF) continue;  // a diacritic needs its letter
    d.Check({}, Of(b));
  }
  EXPECT_EQ(d.refusedReadOtherwise, 0u);

  Differential pairs("ISO_6937");
  for (int diacritic = 0xC1; diacritic <= 0xCF; ++diacritic) {
    for (int b = 0; b < 256; ++b) pairs.Check({}, Of(diacritic, b));
  }
  // ISO 6937 pairs each diacritic with a few letters; Unicode composes far more, and the rest
  // read as letter and mark. The count is there to show when either side changes.
  EXPECT_GT(pairs.refusedReadOtherwise, 0u);
}

TEST(DvbTextBesideIconv, TwoByteEveryUnitAndSurrogatePairs) {
  Differential ucs2("UCS-2BE");
  ASSERT_TRUE(ucs2.iconv.ok());
  for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const Bytes text = Of(unit >> 8, unit);
    ucs2.Check({0x11}, text);
    EXPECT_EQ(Read(Joined({0x14}, text)), Read(Joined({0x11}, text)));
  }
  EXPECT_EQ(ucs2.refusedReadOtherwise, 0u);

  Differential utf16("UTF-16BE");
  ASSERT_TRUE(utf16.iconv.ok());
  for (uint32_t high = 0xD800; high <= 0xDBFF; ++high) {
    for (uint32_t low = 0xDC00 + high % 7; low <= 0xDFFF; low += 31) {
      utf16.Check({0x11}, Of(high >> 8, high, low >> 8, low));
    }
  }
  EXPECT_EQ(utf16.refusedReadOtherwise, 0u);
}

TEST(DvbTextBesideIconv, Gb2312EveryByteAndPair) {
  Differential d("GB2312");
  ASSERT_TRUE(d.iconv.ok());
  for (int b = 0; b < 256; ++b) {
    if (b >= 0x80 && b < 0xA0) continue;  // the one-byte control codes, refused by iconv
    d.Check({0x13}, Of(b));
  }
  for (int lead = 0xA1; lead <= 0xFE; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) d.Check({0x13}, Of(lead, trail));
  }
  EXPECT_EQ(d.refusedReadOtherwise, 0u);
}

TEST(DvbTextBesideIconv, Utf8EveryTwoAndThreeByteSequence) {
  Differential d("UTF-8");
  ASSERT_TRUE(d.iconv.ok());
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) d.Check({0x15}, Of(first, second));
  }
  for (int first = 0xE0; first <= 0xF4; ++first) {
    for (int second = 0x70; second < 0xD0; ++second) {
      for (int third = 0x70; third < 0xD0; third += 3) {
        d.Check({0x15}, Of(first, second, third));
      }
    }
  }
  EXPECT_EQ(d.refusedReadOtherwise, 0u);
}

// Every character a table carries (what it reads as, bar U+FFFD and control codes), written back
// byte for byte as it came, and all of them as one text.
struct RoundTrip {
  Charset charset;
  std::string all;

  void Check(const Bytes& bytes) {
    const std::string c = Read(bytes);
    if (c.empty() || c == "\n" || c.find(kReplacement) != std::string::npos) return;
    const auto written = dvb::text::FromUtf8(c, charset);
    ASSERT_TRUE(written.has_value()) << Differential::Describe({}, bytes);
    EXPECT_EQ(*written, bytes) << Differential::Describe({}, bytes);
    all += c;
  }

  void CheckAll() {
    const auto written = dvb::text::FromUtf8(all, charset);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(Read(*written), all);
  }
};

TEST(DvbTextRoundTrip, EveryCharacterOfEachOneByteTable) {
  for (const Part& part : Parts()) {
    RoundTrip r{part.charset, {}};
    for (int b = 0x20; b < 256; ++b) r.Check(Joined(part.selector, Of(b)));
    r.CheckAll();
  }
}

TEST(DvbTextRoundTrip, EveryCharacterOfTheDefaultTable) {
  RoundTrip r{Charset::kIso6937, {}};
  for (int b = 0x20; b < 256; ++b) {
    if (b < 0xC1 || b > 0xCF) r.Check(Of(b));
  }
  // The accented letters and the marks alone, read back the same (a grave, circumflex or tilde
  // alone is written as its ASCII byte); a pair that reads as letter and mark is no one
  // character of the table.
  for (int diacritic = 0xC1; diacritic <= 0xCF; ++diacritic) {
    for (int b = 0x20; b < 256; ++b) {
      const Bytes pair = Of(diacritic, b);
      const std::string c = Read(pair);
      const auto lead = static_cast<uint8_t>(c.empty() ? 0 : c[0]);
      const size_t oneCharacter = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
      if (c.empty() || c.size() != oneCharacter || c == kReplacement) continue;
      const auto written = dvb::text::FromUtf8(c, Charset::kIso6937);
      ASSERT_TRUE(written.has_value()) << Differential::Describe({}, pair);
      EXPECT_EQ(Read(*written), c) << Differential::Describe({}, pair);
      r.all += c;
    }
  }
  r.CheckAll();
}

TEST(DvbTextRoundTrip, EveryCharacterOfTheTwoByteTableAndGb2312) {
  RoundTrip ucs2{Charset::kUcs2, {}};
  for (uint32_t unit = 0x20; unit <= 0xFFFF; ++unit) {
    if (unit < 0xD800 || unit > 0xDFFF) ucs2.Check(Of(0x11, unit >> 8, unit));
  }
  ucs2.CheckAll();
  RoundTrip gb{Charset::kGb2312, {}};
  for (int b = 0x20; b < 0x7F; ++b) gb.Check(Of(0x13, b));
  for (int lead = 0xA1; lead <= 0xFE; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) gb.Check(Of(0x13, lead, trail));
  }
  gb.CheckAll();
}

TEST(DvbTextRoundTrip, EveryScalarValueInUtf8) {
  RoundTrip r{Charset::kUtf8, {}};
  for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string utf8;
    AppendUtf8(c, &utf8);
    Bytes bytes = {0x15};
    bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    r.Check(bytes);
  }
  r.CheckAll();
}

}  // namespace
