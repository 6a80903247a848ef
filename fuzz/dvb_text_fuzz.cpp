// Reads the input as DVB text. What comes out must be UTF-8 whose only control code is "\n",
// and must survive the writer: written as UTF-8 DVB text and read again, it is the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dvb/text/dvb_text.h"

namespace {

// Strict UTF-8, apart from the library's own reader: no overlong forms, surrogates or values
// above U+10FFFF.
bool IsUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<uint8_t>(s[i]);
    size_t count = 0;
    uint32_t c = 0;
    if (lead < 0x80) {
      count = 0;
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      count = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      count = 2;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      count = 3;
      c = lead & 0x07;
    } else {
      return false;
    }
    if (i + count >= s.size()) return false;
    for (size_t k = 1; k <= count; ++k) {
      const auto b = static_cast<uint8_t>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3F);
    }
    const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[count] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if ((c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F)) return false;
    i += count + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = dvb::text::ToUtf8(data, size);
  if (!IsUtf8(text)) abort();
  const auto written = dvb::text::FromUtf8(text, dvb::text::Charset::kUtf8);
  if (!written || dvb::text::ToUtf8(written->data(), written->size()) != text) abort();
  return 0;
}
