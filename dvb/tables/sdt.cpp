/*
 * Reads SDT sections in two ways and writes them from encoded entries. ReadSdt decodes the service
 * descriptors into strings, while ReadSdtItems only marks where each entry lies, so its bytes can
 * be carried on unchanged. SdtServiceItem encodes a fresh entry, and WriteSdt puts the shared lead
 * before the items and hands both to psi::MakeSections. Both readers first use EntryCount to
 * reserve room.
 */
#include "dvb/tables/sdt.h"

#include <utility>

#include "dvb/psi/ids.h"
#include "dvb/psi/section_cursor.h"
#include "dvb/psi/section_writer.h"
#include "dvb/tables/descriptors.h"

namespace dvb::tables {
namespace {

constexpr size_t kSdtLeadSize = 3;   // original_network_id and a reserved byte
constexpr size_t kEntryHeadSize = 5;  // service_id, EIT flags, the descriptor loop's length

// The service entries of a table's sections as far as their lengths say, so that a reader
// makes room for them once.
size_t EntryCount(const psi::Sections& table) {
  size_t count = 0;
  for (const std::vector<uint8_t>& s : table) {
    // Without this, the subtraction below would wrap round to a huge size for a section too short.
    if (s.size() < psi::kLongHeaderSize + kSdtLeadSize + psi::kCrcSize) continue;
    psi::SectionCursor c(s.data() + psi::kLongHeaderSize + kSdtLeadSize,
                         s.size() - psi::kLongHeaderSize - kSdtLeadSize - psi::kCrcSize);
    while (c.left() >= kEntryHeadSize) {
      c.Skip(3);
      // A loop length of 20 makes an entry of 3 + 2 + 20 = 25 bytes.
      c.Skip(c.Low12());
      ++count;
    }
  }
  return count;
}

}  // namespace

std::optional<Sdt> ReadSdt(const psi::Sections& table) {
  Sdt sdt{};
  sdt.services.reserve(EntryCount(table));
  const bool ok = psi::ForEachSection(table, psi::kSdtActualTable, [&](const psi::LongHeader& h, psi::SectionCursor& c) {
    sdt.transportStreamId = h.idExtension;
    sdt.originalNetworkId = c.U16();
    c.Skip(1);
    while (c.ok() && !c.atEnd()) {
      // Type 0 and empty strings stay if no service descriptor follows.
      SdtService service{c.U16(), 0, {}, {}};
      c.Skip(1);  // EIT flags
      const psi::SectionCursor descriptors = c.Sub(c.Low12());
      const bool whole = ForEachDescriptor(descriptors, [&](uint8_t tag, psi::SectionCursor d) {
        if (tag != psi::kServiceDescriptor) return;
        const uint8_t type = d.U8();
        // The inner U8 reads the text's length and moves d to its first byte before TextOf takes
        // the text. Provider comes before name in the descriptor.
        std::string provider = TextOf(d, d.U8());
        std::string name = TextOf(d, d.U8());
        // The fields are set only once the whole descriptor has been read, so one cut short leaves
        // the service as it was. Of several whole ones, the last wins.
        if (!d.ok()) return;
        service.serviceType = type;
        service.provider = std::move(provider);
        service.name = std::move(name);
      });
      // One overrunning descriptor loop gives up the whole table, not just this service.
      if (!whole || !c.ok()) return false;
      sdt.services.push_back(std::move(service));
    }
    return true;
  });
  return ok ? std::optional<Sdt>(std::move(sdt)) : std::nullopt;
}

std::optional<SdtItems> ReadSdtItems(const psi::Sections& table) {
  SdtItems items;
  items.services.reserve(EntryCount(table));
  bool first = true;
  const bool ok = psi::ForEachSection(table, psi::kSdtActualTable, [&](const psi::LongHeader&, psi::SectionCursor& c) {
    const uint16_t originalNetwork = c.U16();
    c.Skip(1);
    // The first section's value is kept, while ReadSdt takes the value of the last section.
    if (first) items.originalNetworkId = originalNetwork;  // the lead the sections share
    first = false;
    while (c.ok() && !c.atEnd()) {
      // Taken before the id is read, so that the item spans the entry's 5-byte head as well as its
      // descriptors. The pointer goes into table's own bytes, so table must outlive the items.
      const uint8_t* entry = c.here();
      const uint16_t service = c.U16();
      c.Skip(1);
      c.Skip(c.Low12());
      if (c.ok()) items.services.push_back(SdtItem{service, entry, static_cast<size_t>(c.here() - entry)});
    }
    return true;
  });
  return ok ? std::optional<SdtItems>(std::move(items)) : std::nullopt;
}

std::vector<uint8_t> SdtServiceItem(const SdtService& service, uint8_t runningStatus) {
  std::vector<uint8_t> descriptor = {psi::kServiceDescriptor, 0, service.serviceType};
  PutText(descriptor, service.provider);
  PutText(descriptor, service.name, service.nameCharset);
  // Filled in last, when both texts have their final size. Provider "ABC" and name "News" in the
  // default table make 3 + 4 + 5 = 12 bytes, less tag and length 10.
  descriptor[1] = static_cast<uint8_t>(descriptor.size() - 2);
  std::vector<uint8_t> item;
  psi::Put16(item, service.serviceId);
  item.push_back(0xFC);  // no EIT announced
  // The running status, free to air, then the descriptor loop's length.
  item.insert(item.end(), {0, 0});
  // The status takes the top three bits of the length field: 4 becomes 0x80. The bit below them
  // stays 0 for free to air, and the low 12 bits hold the length.
  psi::Put12At(item, 3, descriptor.size(), static_cast<uint8_t>(runningStatus << 5));
  item.insert(item.end(), descriptor.begin(), descriptor.end());
  return item;
}

psi::Sections WriteSdt(uint16_t transportStreamId, uint16_t originalNetworkId, uint8_t version,
                       const std::vector<std::vector<uint8_t>>& items) {
  // These three bytes are what the readers take off with U16 and Skip(1) before the entries, and
  // kSdtLeadSize must match them.
  std::vector<uint8_t> lead;
  psi::Put16(lead, originalNetworkId);
  lead.push_back(0xFF);  // reserved
  return psi::MakeSections(psi::TableLayout{psi::kSdtActualTable, true, transportStreamId, version, false}, lead, items);
}

}  // namespace dvb::tables
