#include "dvb/psi/section_assembler.h"

#include "dvb/psi/crc.h"
#include "dvb/psi/ids.h"
#include "dvb/ts/packet.h"

namespace dvb::psi {

std::vector<std::vector<uint8_t>> SectionAssembler::Add(const uint8_t* bytes) {
  std::vector<std::vector<uint8_t>> done;
  const ts::PacketView packet(bytes);
  if (!packet.synced() || packet.transportError()) return done;
  const ts::Continuity step = continuity_.Step(packet);
  if (step == ts::Continuity::kRepeat) return done;
  if (step == ts::Continuity::kBreak) {
    pending_.clear();
    inSection_ = false;
  }
  const uint8_t* payload = packet.payload();
  size_t length = packet.payloadLength();
  if (length == 0) return done;
  if (packet.unitStart()) {
    const size_t pointer = payload[0];
    ++payload;
    --length;
    if (pointer > length) {  // a damaged pointer: nothing of this packet can be placed
      pending_.clear();
      inSection_ = false;
      return done;
    }
    // The bytes before the pointer end the section the packets before began.
    if (inSection_) Feed(payload, pointer, &done);
    payload += pointer;
    length -= pointer;
    pending_.clear();
    inSection_ = true;
  }
  if (inSection_) Feed(payload, length, &done);
  return done;
}

void SectionAssembler::Feed(const uint8_t* data, size_t length, std::vector<std::vector<uint8_t>>* done) {
  for (size_t i = 0; i < length && inSection_; ++i) {
    if (pending_.empty() && data[i] == kStuffingTable) {
      inSection_ = false;
      break;
    }
    pending_.push_back(data[i]);
    if (pending_.size() < kSectionHeaderSize) continue;
    const size_t size = kSectionHeaderSize + (((pending_[1] & 0x0F) << 8) | pending_[2]);
    if (pending_.size() == size) {
      if (SectionCrc32(pending_.data(), pending_.size()) == 0) done->push_back(pending_);
      pending_.clear();
    }
  }
}

}  // namespace dvb::psi
