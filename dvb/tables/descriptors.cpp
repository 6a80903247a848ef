#include "dvb/tables/descriptors.h"

namespace dvb::tables {
namespace {

constexpr uint8_t kUtf8Selector = 0x15;

std::vector<uint8_t> Written(const std::string& utf8, text::Charset charset) {
  if (auto bytes = text::FromUtf8(utf8, charset)) return *std::move(bytes);
  // Read as UTF-8 DVB text, any bytes come out as text that UTF-8 DVB text carries.
  std::vector<uint8_t> asRead = {kUtf8Selector};
  asRead.insert(asRead.end(), utf8.begin(), utf8.end());
  return text::FromUtf8(text::ToUtf8(asRead.data(), asRead.size()), text::Charset::kUtf8).value_or(std::vector<uint8_t>{});
}

}  // namespace

std::string TextOf(psi::SectionCursor& c, size_t length) {
  const psi::SectionCursor field = c.Sub(length);
  return c.ok() ? text::ToUtf8(field.here(), length) : std::string();
}

void PutText(std::vector<uint8_t>& v, const std::string& utf8, text::Charset charset) {
  const std::vector<uint8_t> bytes = Written(utf8, charset);
  v.push_back(static_cast<uint8_t>(bytes.size()));
  v.insert(v.end(), bytes.begin(), bytes.end());
}

}  // namespace dvb::tables
