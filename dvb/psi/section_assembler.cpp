#include "dvb/psi/section_assembler.h"

#include <algorithm>
#include <cstring>

#include "dvb/psi/crc.h"
#include "dvb/psi/ids.h"
#include "dvb/ts/packet.h"

namespace dvb::psi {
namespace {

// Sections remembered per PID: a PID carrying more distinct ones (another network's every
// transport stream) has its sections checked as they come.
constexpr size_t kKnownSections = 256;

// The bytes that tell one section of a PID from another: table_id, the extension, section_number.
bool SameSlot(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return a[0] == b[0] && a[3] == b[3] && a[4] == b[4] && a[6] == b[6];
}

size_t SectionSize(const uint8_t* header) {
  return kSectionHeaderSize + (((header[1] & 0x0F) << 8) | header[2]);
}

}  // namespace

SectionRange SectionAssembler::Add(const uint8_t* bytes) {
  doneCount_ = 0;
  const ts::PacketView packet(bytes);
  if (!packet.synced() || packet.transportError()) return {done_.begin(), done_.begin()};
  const ts::Continuity step = continuity_.Step(packet);
  if (step == ts::Continuity::kRepeat) return {done_.begin(), done_.begin()};
  if (step == ts::Continuity::kBreak) {
    pending_.clear();
    inSection_ = false;
  }
  const uint8_t* payload = packet.payload();
  size_t length = packet.payloadLength();
  if (length > 0 && packet.unitStart()) {
    const size_t pointer = payload[0];
    ++payload;
    --length;
    if (pointer > length) {  // a damaged pointer: nothing of this packet can be placed
      pending_.clear();
      inSection_ = false;
      length = 0;
    } else {
      // The bytes before the pointer end the section the packets before began.
      if (inSection_) Feed(payload, pointer);
      payload += pointer;
      length -= pointer;
      pending_.clear();
      inSection_ = true;
    }
  }
  if (inSection_) Feed(payload, length);
  const auto first = done_.cbegin();
  return {first, first + static_cast<std::ptrdiff_t>(doneCount_)};
}

// The bytes are taken a piece at a time: the header, then the rest of the section it announces.
void SectionAssembler::Feed(const uint8_t* data, size_t length) {
  while (length > 0 && inSection_) {
    if (pending_.empty() && data[0] == kStuffingTable) {
      inSection_ = false;
      return;
    }
    // A section whose header lies here whole is taken in one piece, into a buffer sized to it.
    const bool headerHere = pending_.empty() && length >= kSectionHeaderSize;
    if (headerHere) pending_.reserve(SectionSize(data));
    const size_t want = headerHere                               ? SectionSize(data)
                        : pending_.size() < kSectionHeaderSize ? kSectionHeaderSize
                                                               : SectionSize(pending_.data());
    const size_t take = std::min(length, want - pending_.size());
    pending_.insert(pending_.end(), data, data + take);
    data += take;
    length -= take;
    if (pending_.size() < kSectionHeaderSize) return;
    if (pending_.size() == SectionSize(pending_.data())) {
      Complete();
    } else {
      pending_.reserve(SectionSize(pending_.data()));
    }
  }
}

void SectionAssembler::Complete() {
  const bool known = Known(pending_);
  if (known || SectionCrc32(pending_.data(), pending_.size()) == 0) {
    if (!known) Remember(pending_);
    if (doneCount_ == done_.size()) done_.emplace_back();
    done_[doneCount_++].swap(pending_);
  } else {
    ++crcFailures_;
  }
  pending_.clear();
}

bool SectionAssembler::Known(const std::vector<uint8_t>& section) const {
  for (const std::vector<uint8_t>& k : known_) {
    if (k.size() == section.size() && std::memcmp(k.data(), section.data(), k.size()) == 0) return true;
  }
  return false;
}

void SectionAssembler::Remember(const std::vector<uint8_t>& section) {
  if (section.size() < kLongHeaderSize + kCrcSize) return;  // no section number to file it by
  for (std::vector<uint8_t>& k : known_) {
    if (SameSlot(k, section)) {
      k = section;
      return;
    }
  }
  if (known_.size() < kKnownSections) {
    known_.push_back(section);
    return;
  }
  known_[nextReplaced_] = section;
  nextReplaced_ = (nextReplaced_ + 1) % kKnownSections;
}

}  // namespace dvb::psi
