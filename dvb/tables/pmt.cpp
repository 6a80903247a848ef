/*
 * Reads PMT sections into the PCR PID and a list of streams, and writes such a list back.
 * Descriptors are stepped over on reading and written as empty loops, so a PMT read and written
 * again loses them. StreamKind sorts stream types into three words and depends on nothing else
 * here.
 */
#include "dvb/tables/pmt.h"

#include <utility>

#include "dvb/psi/ids.h"
#include "dvb/psi/section_cursor.h"
#include "dvb/psi/section_writer.h"

namespace dvb::tables {
namespace {

constexpr uint16_t kNoDescriptors = 0xF000;  // reserved bits, a loop length of 0
constexpr size_t kStreamEntrySize = 5;       // stream_type, PID, descriptor loop length: at least

}  // namespace

std::optional<Pmt> ReadPmt(const psi::Sections& table) {
  Pmt pmt{};
  // An entry without descriptors is the shortest, so dividing by its size asks for room enough
  // even if no stream has any.
  pmt.streams.reserve(psi::BodySize(table) / kStreamEntrySize);
  const bool ok = psi::ForEachSection(table, psi::kPmtTable, [&](const psi::LongHeader& h, psi::SectionCursor& c) {
    pmt.programNumber = h.idExtension;
    pmt.pcrPid = c.Low13();
    // The inner call reads the length and moves past it; only then does Skip pass over the
    // descriptors.
    c.Skip(c.Low12());  // program descriptors
    while (c.ok() && !c.atEnd()) {
      const uint8_t type = c.U8();
      const uint16_t pid = c.Low13();
      c.Skip(c.Low12());  // stream descriptors
      // An entry whose descriptors overrun is not added.
      if (c.ok()) pmt.streams.push_back(PmtStream{type, pid});
    }
    return true;
  });
  return ok ? std::optional<Pmt>(std::move(pmt)) : std::nullopt;
}

psi::Sections WritePmt(const Pmt& pmt, uint8_t version) {
  std::vector<uint8_t> lead;
  // The three reserved bits above a 13-bit PID are written as ones.
  psi::Put16(lead, static_cast<uint16_t>(0xE000 | pmt.pcrPid));
  psi::Put16(lead, kNoDescriptors);
  std::vector<std::vector<uint8_t>> streams;
  for (const PmtStream& s : pmt.streams) {
    std::vector<uint8_t> stream = {s.streamType};
    psi::Put16(stream, static_cast<uint16_t>(0xE000 | s.pid));
    psi::Put16(stream, kNoDescriptors);
    streams.push_back(stream);
  }
  return psi::MakeSections(psi::TableLayout{psi::kPmtTable, false, pmt.programNumber, version, false}, lead, streams);
}

// A type not listed, such as 0x06, gives "data", so the result is never null. The strings are
// literals and need no freeing.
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

}  // namespace dvb::tables
