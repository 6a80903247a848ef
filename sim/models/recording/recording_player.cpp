/*
 * Hands out packets from a chunk buffer that Refill loads whenever it is used up; the file is
 * opened by the first refill, not by the constructor. At the end of a pass Refill seeks back to
 * the first packet and tells the stitcher, which rewrites each packet in the caller's copy. A
 * failed refill is final: later calls return false without trying the file again.
 */
#include "recording_player.h"

#include <algorithm>
#include <cstring>

#include "common/files.h"
#include "dvb/ts/packet.h"

namespace sim::recording {
namespace {

constexpr size_t kChunkPackets = 2048;

}  // namespace

RecordingPlayer::RecordingPlayer(std::string path, const RecordingLayout& layout)
    : path_(std::move(path)), layout_(layout), stitch_(layout.pcrPid), chunk_(kChunkPackets * dvb::ts::kPacketSize) {}

RecordingPlayer::~RecordingPlayer() {
  if (file_) (void)fclose(file_);  // only read: its close loses nothing
}

bool RecordingPlayer::Refill() {
  if (!file_) {
    file_ = common::OpenFile(path_, "rb");
    if (!file_ || !SeekTo(file_, layout_.start)) return false;
  }
  if (passPackets_ == layout_.packets) {
    if (!SeekTo(file_, layout_.start)) return false;
    passPackets_ = 0;
    stitch_.StartPass();
  }
  // Capped at the end of the pass, so 5000 packets are read as 2048, 2048 and 904. No chunk holds
  // packets of two passes, so StartPass runs only after the old pass's last packet was rewritten.
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kChunkPackets, layout_.packets - passPackets_));
  if (fread(chunk_.data(), dvb::ts::kPacketSize, wanted, file_) != wanted) return false;
  chunkPackets_ = wanted;
  nextInChunk_ = 0;
  passPackets_ += wanted;
  return true;
}

bool RecordingPlayer::NextPacket(uint8_t* packet) {
  // With no packets Refill would read nothing and still succeed, so that case is refused here.
  if (failed_ || layout_.packets == 0) return false;
  if (nextInChunk_ == chunkPackets_ && !Refill()) {
    failed_ = true;
    return false;
  }
  std::memcpy(packet, chunk_.data() + nextInChunk_ * dvb::ts::kPacketSize, dvb::ts::kPacketSize);
  ++nextInChunk_;
  stitch_.Rewrite(packet);
  return true;
}

}  // namespace sim::recording
