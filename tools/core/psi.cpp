#include "core/psi.h"

#include "common/section_crc.h"
#include "views/ts_view.h"

namespace hostcore {
namespace {

constexpr size_t kPacketSize = tsview::kPacketSize;
constexpr size_t kSectionHeader = 3;  // table_id and the 12-bit section_length
constexpr size_t kLongHeader = 8;     // up to last_section_number
constexpr size_t kCrcSize = 4;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint16_t Low12(const uint8_t* p) { return static_cast<uint16_t>(U16(p) & 0x0FFF); }
uint16_t Low13(const uint8_t* p) { return static_cast<uint16_t>(U16(p) & 0x1FFF); }

size_t SectionLength(const std::vector<uint8_t>& s) { return kSectionHeader + Low12(&s[1]); }

// The table's body between its long header and its CRC; false when the section is too short.
bool Body(const std::vector<uint8_t>& s, uint8_t tableId, const uint8_t** begin, const uint8_t** end) {
  if (s.size() < kLongHeader + kCrcSize || s[0] != tableId || SectionLength(s) != s.size()) return false;
  *begin = s.data() + kLongHeader;
  *end = s.data() + s.size() - kCrcSize;
  return true;
}

uint32_t Bcd(const uint8_t* p, int digits) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) v = v * 10 + ((p[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0x0F);
  return v;
}

void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The descriptors of a loop, each handed to visit(tag, data, length); false if one overruns.
template <typename Visit>
bool ForEachDescriptor(const uint8_t* p, const uint8_t* end, Visit visit) {
  while (p + 2 <= end) {
    const uint8_t tag = p[0];
    const uint8_t length = p[1];
    if (p + 2 + length > end) return false;
    visit(tag, p + 2, length);
    p += 2 + length;
  }
  return p == end;
}

}  // namespace

std::vector<std::vector<uint8_t>> SectionAssembler::Add(const uint8_t* packet) {
  std::vector<std::vector<uint8_t>> done;
  if (packet[0] != tsview::kSyncByte || (packet[1] & 0x80) != 0 || (packet[3] & 0x10) == 0) return done;
  const uint8_t counter = packet[3] & 0x0F;
  // A lost packet breaks the section it was part of.
  if (lastCounter_ != 0xFF && counter != ((lastCounter_ + 1) & 0x0F) && counter != lastCounter_) {
    pending_.clear();
    inSection_ = false;
  }
  lastCounter_ = counter;
  size_t at = 4;
  if (packet[3] & 0x20) at += 1 + packet[4];
  if (at >= kPacketSize) return done;
  const bool start = (packet[1] & 0x40) != 0;
  if (start) {
    const size_t pointer = packet[at++];
    if (at + pointer > kPacketSize) return done;
    if (inSection_) Feed(packet + at, pointer, &done);
    at += pointer;
    pending_.clear();
    inSection_ = true;
  }
  if (inSection_) Feed(packet + at, kPacketSize - at, &done);
  return done;
}

void SectionAssembler::Feed(const uint8_t* data, size_t length, std::vector<std::vector<uint8_t>>* done) {
  for (size_t i = 0; i < length && inSection_; ++i) {
    // 0xFF where a table id would be is stuffing up to the packet's end.
    if (pending_.empty() && data[i] == 0xFF) {
      inSection_ = false;
      break;
    }
    pending_.push_back(data[i]);
    if (pending_.size() >= kSectionHeader && pending_.size() == SectionLength(pending_)) {
      if (common::SectionCrc32(pending_.data(), pending_.size()) == 0) done->push_back(pending_);
      pending_.clear();
    }
  }
}

std::optional<Pat> ReadPat(const std::vector<uint8_t>& s) {
  const uint8_t *p, *end;
  if (!Body(s, 0x00, &p, &end)) return std::nullopt;
  Pat pat{U16(&s[3]), {}};
  for (; p + 4 <= end; p += 4) pat.programs.push_back(PatEntry{U16(p), Low13(p + 2)});
  return pat;
}

std::optional<Pmt> ReadPmt(const std::vector<uint8_t>& s) {
  const uint8_t *p, *end;
  if (!Body(s, 0x02, &p, &end) || p + 4 > end) return std::nullopt;
  Pmt pmt{U16(&s[3]), Low13(p), {}};
  p += 4 + Low12(p + 2);
  while (p + 5 <= end) {
    const size_t infoLength = Low12(p + 3);
    if (p + 5 + infoLength > end) return std::nullopt;
    pmt.streams.push_back(PmtStream{p[0], Low13(p + 1)});
    p += 5 + infoLength;
  }
  return pmt;
}

std::optional<Sdt> ReadSdt(const std::vector<uint8_t>& s) {
  const uint8_t *p, *end;
  if (!Body(s, 0x42, &p, &end) || p + 3 > end) return std::nullopt;
  Sdt sdt{U16(&s[3]), U16(p), {}};
  p += 3;
  while (p + 5 <= end) {
    SdtService service{U16(p), 0, {}, {}};
    const uint8_t* loopEnd = p + 5 + Low12(p + 3);
    if (loopEnd > end) return std::nullopt;
    const bool whole = ForEachDescriptor(p + 5, loopEnd, [&](uint8_t tag, const uint8_t* d, uint8_t length) {
      if (tag != 0x48 || length < 3) return;  // service_descriptor
      const uint8_t providerLength = d[1];
      if (2u + providerLength + 1u > length) return;
      const uint8_t nameLength = d[2 + providerLength];
      if (3u + providerLength + nameLength > length) return;
      service.serviceType = d[0];
      service.provider = DvbText(d + 2, providerLength);
      service.name = DvbText(d + 3 + providerLength, nameLength);
    });
    if (!whole) return std::nullopt;
    sdt.services.push_back(service);
    p = loopEnd;
  }
  return sdt;
}

std::optional<Nit> ReadNit(const std::vector<uint8_t>& s) {
  const uint8_t *p, *end;
  if (!Body(s, 0x40, &p, &end) || p + 2 > end) return std::nullopt;
  Nit nit{U16(&s[3]), {}, {}};
  const uint8_t* descriptorsEnd = p + 2 + Low12(p);
  if (descriptorsEnd + 2 > end) return std::nullopt;
  ForEachDescriptor(p + 2, descriptorsEnd, [&](uint8_t tag, const uint8_t* d, uint8_t length) {
    if (tag == 0x40) nit.networkName = DvbText(d, length);  // network_name_descriptor
  });
  p = descriptorsEnd + 2;
  while (p + 6 <= end) {
    NitTransport t{U16(p), 0, 0, 0, false};
    const uint8_t* loopEnd = p + 6 + Low12(p + 4);
    if (loopEnd > end) return std::nullopt;
    ForEachDescriptor(p + 6, loopEnd, [&](uint8_t tag, const uint8_t* d, uint8_t length) {
      if (tag != 0x43 || length < 11) return;  // satellite_delivery_system_descriptor
      t.frequencyKHz = Bcd(d, 8) * 10;           // in units of 10 kHz
      t.polarization = "HVLR"[(d[6] >> 5) & 0x03];
      t.dvbS2 = (d[6] & 0x04) != 0;
      t.symbolRate = Bcd(d + 7, 7) * 100;  // in units of 100 sym/s
    });
    nit.transports.push_back(t);
    p = loopEnd;
  }
  return nit;
}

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

const char* StreamKind(uint8_t type) {
  switch (type) {
    case 0x01:
    case 0x02:
    case 0x10:
    case 0x1B:
    case 0x24:
      return "video";
    case 0x03:
    case 0x04:
    case 0x0F:
    case 0x11:
    case 0x81:
      return "audio";
    default:
      return "data";
  }
}

}  // namespace hostcore
