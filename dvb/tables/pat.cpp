/*
 * Collects the program entries of PAT sections into one Pat, and makes sections from entries
 * already encoded. PatItem encodes one entry, and WritePat passes such items on to
 * psi::MakeSections with an empty lead.
 */
#include "dvb/tables/pat.h"

#include <utility>

#include "dvb/psi/ids.h"
#include "dvb/psi/section_cursor.h"
#include "dvb/psi/section_writer.h"

namespace dvb::tables {
namespace {

constexpr size_t kEntrySize = 4;  // program_number, the PMT's PID

}  // namespace

std::optional<Pat> ReadPat(const psi::Sections& table) {
  Pat pat{};
  pat.programs.reserve(psi::BodySize(table) / kEntrySize);
  const bool ok = psi::ForEachSection(table, psi::kPatTable, [&](const psi::LongHeader& h, psi::SectionCursor& c) {
    pat.transportStreamId = h.idExtension;
    // Stops when less than a whole entry is left, so the two reads below stay within the body.
    while (c.left() >= kEntrySize) {
      const uint16_t number = c.U16();
      // Low13 drops the three reserved bits above the PID: E1 00 reads as 0x0100.
      pat.programs.push_back(PatEntry{number, c.Low13()});
    }
    return true;
  });
  return ok ? std::optional<Pat>(std::move(pat)) : std::nullopt;
}

std::vector<uint8_t> PatItem(const PatEntry& entry) {
  std::vector<uint8_t> item;
  psi::Put16(item, entry.programNumber);
  // Sets those reserved bits, so PID 0x0100 goes out as E1 00. The PID must fit in 13 bits.
  psi::Put16(item, static_cast<uint16_t>(0xE000 | entry.pmtPid));
  return item;
}

psi::Sections WritePat(uint16_t transportStreamId, uint8_t version, const std::vector<std::vector<uint8_t>>& items) {
  return psi::MakeSections(psi::TableLayout{psi::kPatTable, false, transportStreamId, version, false}, {}, items);
}

}  // namespace dvb::tables
