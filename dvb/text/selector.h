#pragma once
// The selector that starts a DVB text: which table the rest is written in.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dvb/text/dvb_text.h"

namespace dvb::text {

enum class Coding {
  kIso6937,
  kIso8859,
  kUcs2,
  kGb2312,
  kUtf8,
  kUnknown,     // a table we do not have
  kCompressed,  // 0x1F: an encoding of its own, not characters
};

struct Table {
  Coding coding;
  int part;  // ISO 8859-part, for kIso8859
};

struct Selection {
  Table table;
  size_t textStart;  // where the characters begin; the whole length when the selector is cut short
};

Selection Select(const uint8_t* bytes, size_t length);

// The table a text in charset is written with, and the selector that says so.
Table TableOf(Charset charset);
void AppendSelector(Charset charset, std::vector<uint8_t>* out);

}  // namespace dvb::text
