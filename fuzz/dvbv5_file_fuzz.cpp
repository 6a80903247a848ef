// Reads the input as a dvbv5 scan table or channel file. Nothing may read out of bounds, and
// what it reads must survive the writer: a file read, written and read again holds the same
// entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dvb/dvbv5/dvbv5_file.h"

namespace {

bool Same(const dvb::dvbv5::TuningEntry& a, const dvb::dvbv5::TuningEntry& b) {
  return a.deliverySystem == b.deliverySystem && a.frequencyKHz == b.frequencyKHz &&
         a.polarization == b.polarization && a.symbolRate == b.symbolRate && a.serviceId == b.serviceId &&
         a.videoPids == b.videoPids && a.audioPids == b.audioPids && a.satNumber == b.satNumber;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const dvb::dvbv5::TuningFile file = dvb::dvbv5::ParseTuningFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!file.faults.empty()) return 0;
  for (const dvb::dvbv5::TuningEntry& e : file.entries) (void)dvb::dvbv5::WhyNotReceivable(e);
  const dvb::dvbv5::TuningFile again = dvb::dvbv5::ParseTuningFile(dvb::dvbv5::WriteChannelFile(file.entries));
  if (!again.faults.empty() || again.entries.size() != file.entries.size()) abort();
  for (size_t i = 0; i < file.entries.size(); ++i) {
    if (!Same(file.entries[i], again.entries[i])) abort();
  }
  return 0;
}
