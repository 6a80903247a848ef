#pragma once
// What the DVB tables' descriptor loops share: walking a loop, and the text fields (names of
// services, providers and networks) read and written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dvb/psi/section_cursor.h"

namespace dvb::tables {

// The descriptors of a loop, each handed to visit(tag, its bytes); false if one overruns.
template <typename Visit>
bool ForEachDescriptor(psi::SectionCursor loop, Visit visit) {
  while (loop.ok() && !loop.atEnd()) {
    const uint8_t tag = loop.U8();
    const uint8_t length = loop.U8();
    psi::SectionCursor d = loop.Sub(length);
    if (loop.ok()) visit(tag, d);
  }
  return loop.ok();
}

// A DVB text field as UTF-8: the character table byte is read (UTF-8 kept, others taken as
// Latin), control codes dropped.
std::string DvbText(const uint8_t* text, size_t length);

// The next `length` bytes of c as a text field; "" when they overrun.
std::string TextOf(psi::SectionCursor& c, size_t length);

// A text field after its length byte, the bytes as they are.
void PutText(std::vector<uint8_t>& v, const std::string& text);

}  // namespace dvb::tables
