/*
 * Matches a device name unit by unit, and builds the registration name through a bounded writer
 * that drops whatever does not fit.
 */
#include "plugin/core/graph_names.h"

namespace trell {

bool IsCaptureDeviceName(const char16_t* name) {
  for (std::size_t i = 0;; ++i) {
    // A shorter name differs here at its null, so nothing past it is read.
    if (name[i] != kCaptureDeviceName[i]) return false;
    if (name[i] == 0) return true;
  }
}

namespace {

// Appends units while room is left for the null; `length` counts what is written.
struct NameWriter {
  char16_t* out;
  std::size_t capacity;
  std::size_t length = 0;

  void Put(char16_t unit) {
    if (length + 1 < capacity) out[length++] = unit;
  }
  void PutText(const char* text) {
    while (*text) Put(static_cast<char16_t>(*text++));
  }
  void PutHex(uint32_t value) {
    static const char kDigits[] = "0123456789abcdef";
    for (int shift = 28; shift >= 0; shift -= 4) Put(static_cast<char16_t>(kDigits[(value >> shift) & 0xF]));
  }
};

}  // namespace

// The whole name takes 12 + 8 + 5 + 8 = 33 units, so a capacity of 34 holds it uncut.
std::size_t FormatRotItemName(char16_t* out, std::size_t capacity, uint32_t object, uint32_t processId) {
  if (capacity == 0) return 0;
  NameWriter writer{out, capacity};
  writer.PutText("FilterGraph ");
  writer.PutHex(object);
  writer.PutText(" pid ");
  writer.PutHex(processId);
  out[writer.length] = 0;
  return writer.length;
}

}  // namespace trell
