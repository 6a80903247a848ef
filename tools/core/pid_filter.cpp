#include "core/pid_filter.h"

#include <utility>

namespace hostcore {

PidFilter::PidFilter(std::set<uint16_t> pids, std::set<uint16_t> programs)
    : pids_(std::move(pids)), programs_(std::move(programs)) {}

bool PidFilter::Keep(const uint8_t* packet) {
  if (keepsAll()) return true;
  const uint16_t pid = static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
  if (!programs_.empty()) map_.Add(packet);
  if (pids_.count(pid)) return true;
  if (programs_.empty()) return false;
  if (pid == kPatPid || pid == kSdtPid) return true;
  for (uint16_t program : programs_) {
    for (uint16_t p : map_.PidsOf(program)) {
      if (p == pid) return true;
    }
  }
  return false;
}

std::set<uint16_t> PidFilter::MissingPrograms() const {
  std::set<uint16_t> missing;
  if (!map_.patSeen()) return missing;
  for (uint16_t program : programs_) {
    if (!map_.programs().count(program)) missing.insert(program);
  }
  return missing;
}

}  // namespace hostcore
