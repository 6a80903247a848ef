#pragma once
// What the DVB tables' descriptor loops share: walking a loop, and the text fields (names of
// services, providers and networks) read and written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dvb/psi/section_cursor.h"
#include "dvb/text/dvb_text.h"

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

// The next `length` bytes of c as a text field, in UTF-8; "" when they overrun.
std::string TextOf(psi::SectionCursor& c, size_t length);

// A text field after its length byte, the UTF-8 text written in charset; a text charset cannot
// carry goes out in UTF-8 instead (malformed bytes as U+FFFD, control codes dropped).
void PutText(std::vector<uint8_t>& v, const std::string& utf8, text::Charset charset = text::Charset::kIso6937);

}  // namespace dvb::tables
