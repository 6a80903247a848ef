// Reads the input as a dvbv5 scan table or channel file. Nothing may read out of bounds, and
// what it reads must survive the writer: a file read, written and read again holds the same
// entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/dvbv5_file.h"

namespace {

bool Same(const common::TuningEntry& a, const common::TuningEntry& b) {
  return a.deliverySystem == b.deliverySystem && a.frequencyKHz == b.frequencyKHz &&
         a.polarization == b.polarization && a.symbolRate == b.symbolRate && a.serviceId == b.serviceId &&
         a.videoPids == b.videoPids && a.audioPids == b.audioPids && a.satNumber == b.satNumber;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const common::TuningFile file = common::ParseTuningFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!file.ok) return 0;
  for (const common::TuningEntry& e : file.entries) (void)common::WhyNotReceivable(e);
  const common::TuningFile again = common::ParseTuningFile(common::WriteChannelFile(file.entries));
  if (!again.ok || again.entries.size() != file.entries.size()) abort();
  for (size_t i = 0; i < file.entries.size(); ++i) {
    if (!Same(file.entries[i], again.entries[i])) abort();
  }
  return 0;
}
