#pragma once
// Reading a table section's fields in order, every read bounds checked: a read past the end
// yields 0 and leaves the cursor failed, so a reader checks ok() once after its reads.
#include <cstddef>
#include <cstdint>

#include "dvb/psi/ids.h"
#include "dvb/psi/sections.h"

namespace dvb::psi {

class SectionCursor {
 public:
  SectionCursor(const uint8_t* data, size_t length) : p_(data), end_(data + length) {}

  bool ok() const { return ok_; }
  size_t left() const { return static_cast<size_t>(end_ - p_); }
  bool atEnd() const { return p_ == end_; }
  const uint8_t* here() const { return p_; }

  uint8_t U8() { return Take(1) ? p_[-1] : 0; }
  uint16_t U16() { return Take(2) ? static_cast<uint16_t>((p_[-2] << 8) | p_[-1]) : 0; }
  uint16_t Low12() { return U16() & 0x0FFF; }  // a length after four flag or reserved bits
  uint16_t Low13() { return U16() & 0x1FFF; }  // a PID after three reserved bits
  void Skip(size_t n) { Take(n); }
  // The next n bytes as a cursor of their own (a descriptor loop, a text); this one moves past.
  SectionCursor Sub(size_t n) {
    const uint8_t* at = p_;
    return Take(n) ? SectionCursor(at, n) : SectionCursor(at, 0, false);
  }

 private:
  SectionCursor(const uint8_t* data, size_t length, bool ok) : p_(data), end_(data + length), ok_(ok) {}
  bool Take(size_t n) {
    if (!ok_ || n > left()) {
      ok_ = false;
      p_ = end_;
      return false;
    }
    p_ += n;
    return true;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  bool ok_ = true;
};

// The long header every table of ours has (section_syntax_indicator set).
struct LongHeader {
  uint8_t tableId = 0;
  size_t sectionSize = 0;     // the whole section, header and CRC included
  uint16_t idExtension = 0;   // transport_stream_id, program_number, network_id...
  uint8_t version = 0;
  bool current = false;       // current_next_indicator
  uint8_t sectionNumber = 0;
  uint8_t lastSectionNumber = 0;
};

// Reads the long header of a whole section of `length` bytes; false when it is none or its
// section_length disagrees with the bytes there are.
inline bool ReadLongHeader(const uint8_t* section, size_t length, LongHeader* h) {
  SectionCursor c(section, length);
  h->tableId = c.U8();
  const uint16_t flagsAndLength = c.U16();
  h->sectionSize = kSectionHeaderSize + (flagsAndLength & 0x0FFF);
  h->idExtension = c.U16();
  const uint8_t versionByte = c.U8();
  h->version = (versionByte >> 1) & 0x1F;
  h->current = (versionByte & 0x01) != 0;
  h->sectionNumber = c.U8();
  h->lastSectionNumber = c.U8();
  const bool syntax = (flagsAndLength & 0x8000) != 0;
  return c.ok() && syntax && h->sectionSize == length && length >= kLongHeaderSize + kCrcSize &&
         h->sectionNumber <= h->lastSectionNumber;
}

// The body of a whole section: after the long header, before the CRC.
inline SectionCursor Body(const uint8_t* section, size_t length) {
  return SectionCursor(section + kLongHeaderSize, length - kLongHeaderSize - kCrcSize);
}

// The bytes of a table's section bodies together: what a reader sizes its lists by, at most
// one entry to each few bytes, so that they are made room for once.
inline size_t BodySize(const Sections& table) {
  size_t size = 0;
  for (const std::vector<uint8_t>& s : table) {
    if (s.size() >= kLongHeaderSize + kCrcSize) size += s.size() - kLongHeaderSize - kCrcSize;
  }
  return size;
}

// The body of every section of a table, handed to read(header, body) in turn; false when a
// section is none of the table's or read says it is damaged.
template <typename Read>
bool ForEachSection(const Sections& table, uint8_t tableId, Read read) {
  if (table.empty()) return false;
  for (const std::vector<uint8_t>& s : table) {
    LongHeader h;
    if (!ReadLongHeader(s.data(), s.size(), &h) || h.tableId != tableId) return false;
    SectionCursor body = Body(s.data(), s.size());
    if (!read(h, body) || !body.ok()) return false;
  }
  return true;
}

}  // namespace dvb::psi
