#pragma once
// Realignment of grabbed media samples into whole packets. A sample has whatever size the
// capture filter chose and need not start or end on a packet boundary; the realigner finds
// the alignment, joins the packet cut at the end of the previous sample with its rest, and
// hands every whole packet that is not a null packet to a sink, in stream order.
//
// Pure: it knows nothing of locks or of the host. The caller serialises the calls and gives
// the sink, any callable taking a TsPacketView; the view points into `batch` and is valid
// only while the sink runs.
#include <cstdint>
#include <cstring>

#include "core/ts_packet.h"

namespace trell {

constexpr int32_t kBatchPackets = 512;
constexpr int32_t kBatchBytes = kBatchPackets * kPacketSize;  // 96256
// Three packets: the alignment needs three sync bytes 188 apart.
constexpr int32_t kShortestBuffer = 3 * kPacketSize;  // 564
constexpr int32_t kAlignmentPositions = kPacketSize;  // positions 0 to 187

// Carried between samples. Invariants between calls: 0 <= carryCount < kPacketSize, and
// carry[0, carryCount) are the first bytes of the packet cut at the end of the last handled
// sample; batchCount is 0. Starts zeroed and is never reset.
struct TsRealigner {
  uint8_t carry[kPacketSize];
  int32_t carryCount;
  uint8_t batch[kBatchBytes];
  int32_t batchCount;  // bytes of batch filled; 0 outside a call
};

// The first position i in 0..187 with sync bytes at i, i + 188 and i + 376, or -1 when there
// is none. Requires kShortestBuffer readable bytes at data and reads no byte beyond them.
int32_t FindAlignment(const uint8_t* data);

// Starts the batch: when the carried bytes and the `start` bytes before the first sync byte
// add up to exactly one packet, that packet becomes the batch's first one. Otherwise both
// are discarded. Returns the batch's new byte count, kPacketSize or 0.
int32_t CompleteCutPacket(TsRealigner& realigner, const uint8_t* data, int32_t start);

// Holds the tail of a sample, fewer than kPacketSize bytes, for the next one.
void KeepTail(TsRealigner& realigner, const uint8_t* tail, int32_t count);

// Hands every whole packet among the first `count` bytes of `area` to sink, null packets
// left out. Only the PID is looked at: the sync byte of a packet is not tested again.
template <typename Sink>
void DeliverPackets(const uint8_t* area, int32_t count, Sink&& sink) {
  if (count < kPacketSize) return;
  const uint8_t* const end = area + (count / kPacketSize) * kPacketSize;
  for (const uint8_t* p = area; p != end; p += kPacketSize) {
    if (PacketPid(p) != kNullPid) sink(TsPacketView(p));
  }
}

// Handles one sample of `length` bytes. A sample shorter than kShortestBuffer (a negative
// length included) or without alignment is dropped whole and leaves the carry as it was.
//
// Whole packets are gathered in batch with one copy and delivered from there. A sample of
// more whole packets than the batch holds (longer than kBatchBytes) is gathered and
// delivered one full batch after the other, so nothing is written past the batch and the
// packets still reach the sink in stream order.
template <typename Sink>
void RealignBuffer(TsRealigner& realigner, const uint8_t* data, int32_t length, Sink&& sink) {
  realigner.batchCount = 0;
  if (length < kShortestBuffer) return;
  const int32_t start = FindAlignment(data);
  if (start < 0) return;
  realigner.batchCount = CompleteCutPacket(realigner, data, start);

  const int32_t rest = length - start;
  const int32_t tail = rest % kPacketSize;
  const uint8_t* next = data + start;
  const uint8_t* const end = next + (rest - tail);
  // rest >= 377, so there are at least two whole packets and the loop runs at least once.
  do {
    const int32_t room = kBatchBytes - realigner.batchCount;
    const int32_t take = end - next < room ? static_cast<int32_t>(end - next) : room;
    std::memcpy(realigner.batch + realigner.batchCount, next, static_cast<std::size_t>(take));
    realigner.batchCount += take;
    next += take;
    DeliverPackets(realigner.batch, realigner.batchCount, sink);
    realigner.batchCount = 0;
  } while (next != end);

  KeepTail(realigner, end, tail);
}

}  // namespace trell
