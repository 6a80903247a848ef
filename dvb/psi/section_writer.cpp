/*
 * Items are packed into sections in two passes: the first fills the bodies in item order, the
 * second writes what is known only once all bodies exist, the section numbers, and then each
 * length and CRC. PayloadsOf cuts finished sections to packet size. Nothing is kept between calls.
 */
#include "dvb/psi/section_writer.h"

#include <algorithm>
#include <cstddef>

#include "dvb/psi/crc.h"
#include "dvb/psi/ids.h"
#include "dvb/ts/packet.h"

namespace dvb::psi {
namespace {

constexpr size_t kPayload = ts::kPacketSize - ts::kHeaderSize;

}  // namespace

void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

// length must stay below 4096, or its high bits run into top; 300 (0x12C) under 0xF0 is written as
// F1 2C.
void Put12At(std::vector<uint8_t>& v, size_t at, size_t length, uint8_t top) {
  v[at] = static_cast<uint8_t>(top | (length >> 8));
  v[at + 1] = static_cast<uint8_t>(length);
}

Sections MakeSections(const TableLayout& layout, const std::vector<uint8_t>& lead,
                      const std::vector<std::vector<uint8_t>>& items) {
  Sections sections;
  size_t next = 0;
  do {
    std::vector<uint8_t> s = {layout.tableId, 0, 0, static_cast<uint8_t>(layout.idExtension >> 8),
                              static_cast<uint8_t>(layout.idExtension),
                              static_cast<uint8_t>(0xC1 | (layout.version & 0x1F) << 1), 0, 0};
    s.insert(s.end(), lead.begin(), lead.end());
    const size_t loopAt = s.size();
    if (layout.loopLength) s.insert(s.end(), {0, 0});
    const size_t loopStart = s.size();
    // The CRC is appended later, so its 4 bytes are held back here.
    while (next < items.size() && s.size() + items[next].size() + kCrcSize <= kMaxSectionSize) {
      s.insert(s.end(), items[next].begin(), items[next].end());
      ++next;
    }
    if (layout.loopLength) Put12At(s, loopAt, s.size() - loopStart);
    sections.push_back(std::move(s));
  } while (next < items.size());
  for (size_t i = 0; i < sections.size(); ++i) {
    std::vector<uint8_t>& s = sections[i];
    s[6] = static_cast<uint8_t>(i);
    s[7] = static_cast<uint8_t>(sections.size() - 1);
    // Counts from after the length field through the CRC still to come: 1020 bytes so far give
    // 1021.
    const size_t length = s.size() - kSectionHeaderSize + kCrcSize;
    Put12At(s, 1, length, layout.dvbSi ? 0xF0 : 0xB0);
    // Taken last, since it covers the numbers and length just set; stored high byte first, it
    // brings the CRC over the whole section to 0.
    const uint32_t crc = SectionCrc32(s.data(), s.size());
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<uint8_t>(crc >> shift));
  }
  return sections;
}

TablePayloads PayloadsOf(const Sections& sections) {
  TablePayloads out;
  for (const std::vector<uint8_t>& section : sections) {
    for (size_t at = 0; at < section.size();) {
      std::vector<uint8_t> payload;
      if (at == 0) payload.push_back(0);  // pointer field
      // The pointer field costs the first payload a byte: a 200-byte section is cut into 183 and
      // 17.
      const size_t take = std::min(section.size() - at, kPayload - payload.size());
      payload.insert(payload.end(), section.begin() + static_cast<std::ptrdiff_t>(at),
                     section.begin() + static_cast<std::ptrdiff_t>(at + take));
      payload.resize(kPayload, 0xFF);
      out.startsSection.push_back(at == 0);
      out.payloads.push_back(std::move(payload));
      at += take;
    }
  }
  return out;
}

}  // namespace dvb::psi
