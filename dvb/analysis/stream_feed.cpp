#include "dvb/analysis/stream_feed.h"

#include "dvb/ts/packet.h"

namespace dvb::analysis {
namespace {

constexpr size_t kPacket = ts::kPacketSize;
// The bytes a line of kSyncFoundAfter packets is judged on, from its first sync byte.
constexpr size_t kLineSpan = (kSyncFoundAfter - 1) * kPacket + 1;
// A stretch the size of a packet out of line: its time passes, sync stays lost.
constexpr uint8_t kOutOfLine[kPacket] = {};

}  // namespace

void StreamFeed::Add(const uint8_t* data, size_t length) {
  held_.insert(held_.end(), data, data + length);
  TakePackets(false);
  DropTaken();
}

void StreamFeed::Finish() {
  TakePackets(true);
  leftOver_ = searching_ ? base_ + held_.size() - lostAt_ : held_.size() - at_;
  analyser_->Finish();
}

bool StreamFeed::InLineAt(size_t at) const {
  for (size_t n = 0; n < kSyncFoundAfter; ++n) {
    if (held_[at + n * kPacket] != ts::kSyncByte) return false;
  }
  return true;
}

// The first place from searchFrom_ on where the packets are in line again; the packets' worth
// of bytes skipped to it pass as time out of line.
bool StreamFeed::FindLine() {
  for (; searchFrom_ + kLineSpan <= held_.size(); ++searchFrom_) {
    if (!InLineAt(searchFrom_)) continue;
    const uint64_t foundAt = base_ + searchFrom_;
    for (uint64_t n = foundAt > lostAt_ ? (foundAt - lostAt_) / kPacket : 0; n > 0; --n) analyser_->Add(kOutOfLine);
    at_ = searchFrom_;
    searching_ = false;
    return true;
  }
  return false;
}

void StreamFeed::TakePackets(bool ended) {
  for (;;) {
    if (searching_ && !FindLine()) return;
    const size_t left = held_.size() - at_;
    if (left < kPacket) return;
    const uint8_t* packet = &held_[at_];
    // A wrong sync byte with a right one a packet on is a damaged packet in line; two wrong in
    // a row are a slip, unless the stream ends there.
    const bool inLine = packet[0] == ts::kSyncByte || (left > kPacket && held_[at_ + kPacket] == ts::kSyncByte) ||
                        (left == kPacket && ended);
    if (!inLine && left == kPacket) return;
    if (inLine) {
      analyser_->Add(packet);
      at_ += kPacket;
      continue;
    }
    analyser_->SyncLost();
    searching_ = true;
    lostAt_ = base_ + at_;
    // The line may have slipped back into the packet before: a byte of it lost.
    searchFrom_ = at_ >= kPacket - 1 ? at_ - (kPacket - 1) : 0;
  }
}

// Drops the bytes no packet or search needs again: a search after a slip looks back into the
// last packet taken.
void StreamFeed::DropTaken() {
  const size_t keepFrom = searching_ ? searchFrom_ : (at_ >= kPacket - 1 ? at_ - (kPacket - 1) : 0);
  if (keepFrom == 0) return;
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(keepFrom));
  base_ += keepFrom;
  at_ = at_ >= keepFrom ? at_ - keepFrom : 0;
  if (searching_) searchFrom_ = 0;
}

}  // namespace dvb::analysis
