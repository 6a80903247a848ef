/*
 * Reads NIT sections into a Nit and writes a Nit back as sections. ReadNit takes the network's
 * descriptors, then the transport loop of a section, adding to one Nit across sections. WriteNit
 * builds one byte item per transport and hands them, after a shared lead with the network name, to
 * psi::MakeSections. Lengths are patched in once the bytes they count are there.
 */
#include "dvb/tables/nit.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dvb/psi/ids.h"
#include "dvb/psi/section_cursor.h"
#include "dvb/psi/section_writer.h"
#include "dvb/tables/descriptors.h"

namespace dvb::tables {
namespace {

// The index is the two-bit polarization code in the flags byte, so the order must stay: 1 is 'V'.
constexpr char kPolarizations[] = "HVLR";
constexpr uint8_t kSatelliteDeliverySize = 11;
constexpr size_t kServicesPerList = 84;  // 3 bytes each within a descriptor's 255

// Takes the high nibble of a byte first. An odd count still uses up its last byte but leaves the
// low nibble unread. The bytes 01 17 25 00 with 8 digits give 1172500, which the caller turns into
// 11725000 kHz.
uint32_t Bcd(psi::SectionCursor& c, int digits) {
  uint32_t v = 0;
  uint8_t byte = 0;
  for (int i = 0; i < digits; ++i) {
    if (i % 2 == 0) byte = c.U8();
    v = v * 10 + ((byte >> (i % 2 == 0 ? 4 : 0)) & 0x0F);
  }
  return v;
}

// Binary-coded decimal, `digits` digits (an even number, enough for the value).
void PutBcd(std::vector<uint8_t>& v, uint64_t value, size_t digits) {
  std::string d = std::to_string(value);
  // Zeros on the left keep the width fixed: 1172500 in 8 digits becomes "01172500" and goes out as
  // 01 17 25 00.
  d.insert(0, digits - d.size(), '0');
  for (size_t i = 0; i < digits; i += 2) v.push_back(static_cast<uint8_t>((d[i] - '0') << 4 | (d[i + 1] - '0')));
}

// Needs the descriptor's 11 bytes, which ReadNit checks before the call: 4 of frequency, 2 of
// position, 1 of flags, 4 of symbol rate and FEC.
void ReadSatelliteDelivery(psi::SectionCursor d, NitTransport* t) {
  t->frequencyKHz = Bcd(d, 8) * 10;  // in units of 10 kHz
  d.Skip(2);                         // orbital position, east or west
  const uint8_t flags = d.U8();
  t->polarization = kPolarizations[(flags >> 5) & 0x03];
  t->dvbS2 = (flags & 0x04) != 0;
  t->modulation = flags & 0x03;
  // Kept before Bcd moves the cursor on, as FEC_inner shares the rate's fourth byte with the
  // seventh digit.
  const uint8_t* rate = d.here();
  t->symbolRate = Bcd(d, 7) * 100;  // in units of 100 sym/s, FEC_inner in the last nibble
  if (d.ok()) t->fec = rate[3] & 0x0F;
}

void PutSatelliteDelivery(std::vector<uint8_t>& v, const NitTransport& t) {
  v.insert(v.end(), {psi::kSatelliteDeliveryDescriptor, kSatelliteDeliverySize});
  PutBcd(v, t.frequencyKHz / 10, 8);
  v.insert(v.end(), {0x00, 0x00});
  // A polarization not in the list leaves the index at 4, which the mask turns into 0, the code of
  // 'H'.
  const char* at = std::find(kPolarizations, kPolarizations + 4, t.polarization);
  const uint8_t polarization = static_cast<uint8_t>(at - kPolarizations) & 0x03;
  const uint8_t s2 = t.dvbS2 ? 1 : 0;
  // Vertical, DVB-S2 and 8PSK give 0x80 | 0x20 | 0x04 | 0x02 = 0xA6.
  v.push_back(static_cast<uint8_t>(0x80 | polarization << 5 | s2 << 2 | (t.modulation & 0x03)));
  std::vector<uint8_t> rate;
  // Times 10 leaves a zero as the eighth digit, where the FEC then goes: 27500000 becomes 02 75 00
  // 00, and with FEC 3 ends in 03.
  PutBcd(rate, uint64_t{t.symbolRate} / 100 * 10, 8);  // 7 digits and the FEC nibble
  rate[3] = static_cast<uint8_t>((rate[3] & 0xF0) | (t.fec & 0x0F));
  v.insert(v.end(), rate.begin(), rate.end());
}

// Splits the services because a descriptor's length is one byte: 200 services make lists of 84, 84
// and 32, with lengths 252, 252 and 96. No services make no descriptor.
void PutServiceLists(std::vector<uint8_t>& v, const std::vector<NitService>& services) {
  for (size_t first = 0; first < services.size(); first += kServicesPerList) {
    const size_t count = std::min(kServicesPerList, services.size() - first);
    v.insert(v.end(), {psi::kServiceListDescriptor, static_cast<uint8_t>(count * 3)});
    for (size_t i = first; i < first + count; ++i) {
      psi::Put16(v, services[i].serviceId);
      v.push_back(services[i].serviceType);
    }
  }
}

}  // namespace

std::optional<Nit> ReadNit(const psi::Sections& table) {
  Nit nit{};
  const bool ok = psi::ForEachSection(table, psi::kNitActualTable, [&](const psi::LongHeader& h, psi::SectionCursor& c) {
    nit.networkId = h.idExtension;
    // Low12 moves c past the length field before Sub takes that many bytes, so c then stands at
    // the transport loop's length.
    ForEachDescriptor(c.Sub(c.Low12()), [&](uint8_t tag, psi::SectionCursor d) {
      if (tag == psi::kNetworkNameDescriptor) nit.networkName = text::ToUtf8(d.here(), d.left());
    });
    psi::SectionCursor loop = c.Sub(c.Low12());
    while (loop.ok() && !loop.atEnd()) {
      NitTransport t{};
      t.transportStreamId = loop.U16();
      t.originalNetworkId = loop.U16();
      ForEachDescriptor(loop.Sub(loop.Low12()), [&](uint8_t tag, psi::SectionCursor d) {
        if (tag == psi::kSatelliteDeliveryDescriptor && d.left() >= kSatelliteDeliverySize) ReadSatelliteDelivery(d, &t);
        // Lists add to the same vector in the order they come; one or two bytes left over at the
        // end are ignored.
        while (tag == psi::kServiceListDescriptor && d.left() >= 3) {
          const uint16_t id = d.U16();
          t.services.push_back(NitService{id, d.U8()});
        }
      });
      // A transport whose loop ran short is not kept.
      if (loop.ok()) nit.transports.push_back(t);
    }
    return loop.ok();
  });
  return ok ? std::optional<Nit>(std::move(nit)) : std::nullopt;
}

psi::Sections WriteNit(const Nit& nit, uint8_t version) {
  // Two bytes for the loop length, then the tag. The name is the descriptor's whole body, so the
  // length byte PutText writes serves as the descriptor's length.
  std::vector<uint8_t> lead = {0, 0, psi::kNetworkNameDescriptor};
  PutText(lead, nit.networkName);
  psi::Put12At(lead, 0, lead.size() - 2);
  std::vector<std::vector<uint8_t>> items;
  for (const NitTransport& t : nit.transports) {
    std::vector<uint8_t> item;
    psi::Put16(item, t.transportStreamId);
    psi::Put16(item, t.originalNetworkId);
    item.insert(item.end(), {0, 0});
    // Frequency 0 stands for no delivery descriptor, the value ReadNit leaves when it finds none.
    if (t.frequencyKHz != 0) PutSatelliteDelivery(item, t);
    PutServiceLists(item, t.services);
    // The length sits after the two 16-bit ids and does not count those 6 bytes. A delivery
    // descriptor of 13 bytes and a list of one service, 5 bytes, give 24 - 6 = 18.
    psi::Put12At(item, 4, item.size() - 6);
    items.push_back(item);
  }
  return psi::MakeSections(psi::TableLayout{psi::kNitActualTable, true, nit.networkId, version, true}, lead, items);
}

}  // namespace dvb::tables
