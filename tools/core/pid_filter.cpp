#include "core/pid_filter.h"

#include <cstring>
#include <utility>

#include "common/section_crc.h"
#include "views/ts_view.h"

namespace hostcore {
namespace {

constexpr size_t kPacket = tsview::kPacketSize;

// A table whose loop names programs: where its loop starts, and the length of the entry at p.
struct LoopTable {
  uint8_t tableId;
  size_t loopStart;                    // bytes from the section's start
  size_t (*entryLength)(const uint8_t* p);
};

size_t PatEntryLength(const uint8_t*) { return 4; }
size_t SdtEntryLength(const uint8_t* p) { return 5 + (((p[3] & 0x0F) << 8) | p[4]); }

constexpr LoopTable kPat = {0x00, 8, &PatEntryLength};
constexpr LoopTable kSdt = {0x42, 11, &SdtEntryLength};

// A packet holding one whole section of the table (a PAT's and a small SDT's usual form) is
// rewritten in place to list only the given programs; other packets are left as they are.
void KeepProgramsIn(const LoopTable& table, uint8_t* packet, const std::set<uint16_t>& programs) {
  if ((packet[1] & 0x40) == 0 || (packet[3] & 0x30) != 0x10) return;  // no section start, or adaptation
  const size_t at = 5 + packet[4];
  if (at + 3 > kPacket) return;
  const uint8_t* s = packet + at;
  const size_t length = 3 + (((s[1] & 0x0F) << 8) | s[2]);
  if (s[0] != table.tableId || length < table.loopStart + 4 || at + length > kPacket) return;
  uint8_t section[kPacket];
  std::memcpy(section, s, table.loopStart);
  size_t n = table.loopStart;
  for (size_t e = table.loopStart; e < length - 4;) {
    const size_t entry = table.entryLength(s + e);
    if (e + entry > length - 4) return;  // a damaged loop: left as it came
    const uint16_t number = static_cast<uint16_t>((s[e] << 8) | s[e + 1]);
    if (programs.count(number)) {
      std::memcpy(section + n, s + e, entry);
      n += entry;
    }
    e += entry;
  }
  section[1] = static_cast<uint8_t>((s[1] & 0xF0) | ((n + 4 - 3) >> 8));
  section[2] = static_cast<uint8_t>(n + 4 - 3);
  const uint32_t crc = common::SectionCrc32(section, n);
  for (int shift = 24; shift >= 0; shift -= 8) section[n++] = static_cast<uint8_t>(crc >> shift);
  packet[4] = 0;
  std::memcpy(packet + 5, section, n);
  std::memset(packet + 5 + n, 0xFF, kPacket - 5 - n);
}

}  // namespace

PidFilter::PidFilter(std::set<uint16_t> pids, std::set<uint16_t> programs)
    : pids_(std::move(pids)), programs_(std::move(programs)) {}

bool PidFilter::Keep(uint8_t* packet) {
  if (keepsAll()) return true;
  const uint16_t pid = tsview::Pid(packet);
  if (!programs_.empty()) map_.Add(packet);
  if (pids_.count(pid)) return true;
  if (programs_.empty()) return false;
  if (pid == kPatPid || pid == kSdtPid) {
    KeepProgramsIn(pid == kPatPid ? kPat : kSdt, packet, programs_);
    return true;
  }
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
