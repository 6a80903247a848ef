#include "dvb/tables/descriptors.h"

namespace dvb::tables {
namespace {

void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string DvbText(const uint8_t* text, size_t length) {
  size_t i = 0;
  bool utf8 = false;
  if (length > 0 && text[0] < 0x20) {
    utf8 = text[0] == 0x15;
    // 0x10 names a table in two more bytes; 0x1F an encoding in one.
    i = text[0] == 0x10 ? 3 : text[0] == 0x1F ? 2 : 1;
  }
  std::string out;
  for (; i < length; ++i) {
    const uint8_t c = text[i];
    if (c < 0x20) continue;
    if (utf8) {
      out += static_cast<char>(c);
    } else if (c < 0x80 || c >= 0xA0) {  // 0x80-0x9F: emphasis marks and line breaks
      AppendUtf8(c, &out);
    }
  }
  return out;
}

std::string TextOf(psi::SectionCursor& c, size_t length) {
  psi::SectionCursor text = c.Sub(length);
  return c.ok() ? DvbText(text.here(), length) : std::string();
}

void PutText(std::vector<uint8_t>& v, const std::string& text) {
  v.push_back(static_cast<uint8_t>(text.size()));
  v.insert(v.end(), text.begin(), text.end());
}

}  // namespace dvb::tables
