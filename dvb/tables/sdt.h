#pragma once
// The service description table of the actual transport stream: each service's type, provider
// and name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dvb/psi/sections.h"
#include "dvb/text/dvb_text.h"

namespace dvb::tables {

struct SdtService {
  uint16_t serviceId;
  uint8_t serviceType;  // 1 television, 2 radio, ...; 0 without a service descriptor
  std::string provider;  // UTF-8
  std::string name;      // UTF-8
  text::Charset nameCharset = text::Charset::kIso6937;  // what a written SDT carries the name in
};
struct Sdt {
  uint16_t transportStreamId;
  uint16_t originalNetworkId;
  std::vector<SdtService> services;
};

// The whole table, its sections in number order; nothing when a section is not an SDT of the
// actual transport stream or is cut short.
std::optional<Sdt> ReadSdt(const psi::Sections& table);

// The service entries of a whole SDT byte for byte, descriptors and all, as a rewritten SDT
// carries them on: each where it lies in the table's sections, valid while they are.
struct SdtItem {
  uint16_t serviceId;
  const uint8_t* bytes;
  size_t size;
};
struct SdtItems {
  uint16_t originalNetworkId = 0;
  std::vector<SdtItem> services;
};
std::optional<SdtItems> ReadSdtItems(const psi::Sections& table);

// One service's entry with a service descriptor alone and no EIT announced, free to air.
std::vector<uint8_t> SdtServiceItem(const SdtService& service, uint8_t runningStatus);
// The sections of an SDT of the actual transport stream listing the items given.
psi::Sections WriteSdt(uint16_t transportStreamId, uint16_t originalNetworkId, uint8_t version,
                       const std::vector<std::vector<uint8_t>>& items);

}  // namespace dvb::tables
