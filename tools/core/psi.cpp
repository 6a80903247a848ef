/*
 * Turns whole PSI tables into plain structs, with helpers for DVB text and stream types. Each
 * table reader gives ForEachSection a lambda that adds one section's entries to a shared struct,
 * so a table of several sections ends up as one list. Fields are read first and the cursor's ok()
 * is tested afterwards; a section that fails discards the whole result rather than leaving part of
 * a table.
 */
#include "core/psi.h"

#include "views/psi_ids.h"
#include "views/section_cursor.h"

namespace hostcore {
namespace {

using psi::SectionCursor;

// The body of every section of a table, handed to read(header, body) in turn; false when a
// section is none of the table's or read says it is damaged.
template <typename Read>
bool ForEachSection(const Sections& table, uint8_t tableId, Read read) {
  // Without this an empty table would pass as one that was read, with all fields zero.
  if (table.empty()) return false;
  for (const std::vector<uint8_t>& s : table) {
    psi::LongHeader h;
    if (!psi::ReadLongHeader(s.data(), s.size(), &h) || h.tableId != tableId) return false;
    SectionCursor body = psi::Body(s.data(), s.size());
    // read takes the cursor by reference, so an overrun inside it shows in body.ok() here.
    if (!read(h, body) || !body.ok()) return false;
  }
  return true;
}

// Two decimal digits per byte, high half first: the bytes 01 17 78 50 give 1177850. With an odd
// count the low half of the last byte is consumed but not used.
uint32_t Bcd(SectionCursor& c, int digits) {
  uint32_t v = 0;
  uint8_t byte = 0;
  for (int i = 0; i < digits; ++i) {
    if (i % 2 == 0) byte = c.U8();
    v = v * 10 + ((byte >> (i % 2 == 0 ? 4 : 0)) & 0x0F);
  }
  return v;
}

// Handles code points below 0x800, which is ample for the single bytes DvbText passes: 0xE9
// becomes C3 A9.
void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The descriptors of a loop, each handed to visit(tag, its bytes); false if one overruns.
template <typename Visit>
bool ForEachDescriptor(SectionCursor loop, Visit visit) {
  while (loop.ok() && !loop.atEnd()) {
    const uint8_t tag = loop.U8();
    const uint8_t length = loop.U8();
    SectionCursor d = loop.Sub(length);
    // A descriptor that runs past the loop is not visited. visit gets its own cursor, so reading
    // too far within one descriptor does not upset the loop.
    if (loop.ok()) visit(tag, d);
  }
  return loop.ok();
}

std::string TextOf(SectionCursor& c, size_t length) {
  SectionCursor text = c.Sub(length);
  // The check comes before DvbText, which reads length bytes straight from the pointer.
  return c.ok() ? DvbText(text.here(), length) : std::string();
}

}  // namespace

std::optional<Pat> ReadPat(const Sections& table) {
  Pat pat{};
  const bool ok = ForEachSection(table, psi::kPatTable, [&](const psi::LongHeader& h, SectionCursor& c) {
    pat.transportStreamId = h.idExtension;
    // An entry takes four bytes; a shorter remainder is ignored.
    while (c.left() >= 4) {
      const uint16_t number = c.U16();
      pat.programs.push_back(PatEntry{number, c.Low13()});
    }
    return true;
  });
  return ok ? std::optional<Pat>(pat) : std::nullopt;
}

std::optional<Pmt> ReadPmt(const Sections& table) {
  Pmt pmt{};
  const bool ok = ForEachSection(table, psi::kPmtTable, [&](const psi::LongHeader& h, SectionCursor& c) {
    pmt.programNumber = h.idExtension;
    pmt.pcrPid = c.Low13();
    c.Skip(c.Low12());  // program descriptors
    while (c.ok() && !c.atEnd()) {
      const uint8_t type = c.U8();
      const uint16_t pid = c.Low13();
      c.Skip(c.Low12());  // stream descriptors
      // An entry cut short is not added, and the failed cursor then makes ForEachSection refuse
      // the table.
      if (c.ok()) pmt.streams.push_back(PmtStream{type, pid});
    }
    return true;
  });
  return ok ? std::optional<Pmt>(pmt) : std::nullopt;
}

std::optional<Sdt> ReadSdt(const Sections& table) {
  Sdt sdt{};
  const bool ok = ForEachSection(table, psi::kSdtActualTable, [&](const psi::LongHeader& h, SectionCursor& c) {
    sdt.transportStreamId = h.idExtension;
    sdt.originalNetworkId = c.U16();
    c.Skip(1);
    while (c.ok() && !c.atEnd()) {
      // Type 0 and empty names stand if no usable service descriptor follows.
      SdtService service{c.U16(), 0, {}, {}};
      c.Skip(1);  // EIT flags
      const SectionCursor descriptors = c.Sub(c.Low12());
      const bool whole = ForEachDescriptor(descriptors, [&](uint8_t tag, SectionCursor d) {
        if (tag != psi::kServiceDescriptor) return;
        const uint8_t type = d.U8();
        std::string provider = TextOf(d, d.U8());
        std::string name = TextOf(d, d.U8());
        // The fields are set only after all of them were read, so a damaged descriptor leaves the
        // service listed but unnamed instead of half filled.
        if (!d.ok()) return;
        service.serviceType = type;
        service.provider = std::move(provider);
        service.name = std::move(name);
      });
      if (!whole || !c.ok()) return false;
      sdt.services.push_back(std::move(service));
    }
    return true;
  });
  return ok ? std::optional<Sdt>(sdt) : std::nullopt;
}

std::optional<Nit> ReadNit(const Sections& table) {
  Nit nit{};
  const bool ok = ForEachSection(table, psi::kNitActualTable, [&](const psi::LongHeader& h, SectionCursor& c) {
    nit.networkId = h.idExtension;
    // The result is not checked: a descriptor that overruns this loop costs the network name at
    // most, not the transports.
    ForEachDescriptor(c.Sub(c.Low12()), [&](uint8_t tag, SectionCursor d) {
      if (tag == psi::kNetworkNameDescriptor) nit.networkName = DvbText(d.here(), d.left());
    });
    SectionCursor loop = c.Sub(c.Low12());
    while (loop.ok() && !loop.atEnd()) {
      NitTransport t{};
      t.transportStreamId = loop.U16();
      t.originalNetworkId = loop.U16();
      ForEachDescriptor(loop.Sub(loop.Low12()), [&](uint8_t tag, SectionCursor d) {
        // The fields read below take 11 bytes: four of frequency, two of position, one of flags
        // and four holding the symbol rate's seven digits.
        if (tag != psi::kSatelliteDeliveryDescriptor || d.left() < 11) return;
        // The digits 01177850 give 11778500 kHz.
        t.frequencyKHz = Bcd(d, 8) * 10;  // in units of 10 kHz
        d.Skip(2);                        // orbital position, east or west
        const uint8_t flags = d.U8();
        // Bits 5 and 6 choose the letter: flags 0xA1 give index 1, 'V'.
        t.polarization = "HVLR"[(flags >> 5) & 0x03];
        t.dvbS2 = (flags & 0x04) != 0;
        // The digits 0275000 give 27500000 symbols per second.
        t.symbolRate = Bcd(d, 7) * 100;  // in units of 100 sym/s
      });
      if (loop.ok()) nit.transports.push_back(t);
    }
    return loop.ok();
  });
  return ok ? std::optional<Nit>(nit) : std::nullopt;
}

std::string DvbText(const uint8_t* text, size_t length) {
  size_t i = 0;
  bool utf8 = false;
  // A first byte below 0x20 selects the character table and is not part of the text; 0x15 stands
  // for UTF-8.
  if (length > 0 && text[0] < 0x20) {
    utf8 = text[0] == 0x15;
    // 0x10 names a table in two more bytes; 0x1F an encoding in one.
    i = text[0] == 0x10 ? 3 : text[0] == 0x1F ? 2 : 1;
  }
  std::string out;
  // After a lone selector byte i may already be past length; the loop then does not run and the
  // text is empty.
  for (; i < length; ++i) {
    const uint8_t c = text[i];
    if (c < 0x20) continue;
    if (utf8) {
      // UTF-8 bytes are copied as they come, without a check that they form whole characters.
      out += static_cast<char>(c);
    } else if (c < 0x80 || c >= 0xA0) {  // 0x80-0x9F: emphasis marks and line breaks
      AppendUtf8(c, &out);
    }
  }
  return out;
}

// Goes by the type number alone. Type 0x06, under which DVB carries AC-3 sound as well as
// subtitles, is therefore "data", as telling them apart takes the descriptors.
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
