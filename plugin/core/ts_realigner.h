#pragma once
// Realignment of grabbed media samples into whole packets. A sample has whatever size the
// capture filter chose and need not start or end on a packet boundary; the realigner finds
// the alignment, joins the packet cut at the end of the previous sample with its rest, and
// hands every whole packet that is not a null packet to a sink, in stream order.
//
// Pure: it knows nothing of locks or of the host. The caller serialises the calls and gives
// the sink, any callable taking a TsPacketView; the view points into `batch` and is valid
// only while the sink runs.
#include <cstddef>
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
struct alignas(64) TsRealigner {
  uint8_t carry[kPacketSize];
  int32_t carryCount;
  uint8_t batch[kBatchBytes];  // starts on a cache line
  int32_t batchCount;          // bytes of batch filled; 0 outside a call
};
static_assert(offsetof(TsRealigner, batch) % 64 == 0);

// The first position i in 0..187 with sync bytes at i, i + 188 and i + 376, or -1 when there
// is none. Requires kShortestBuffer readable bytes at data and reads no byte beyond them.
inline int32_t FindAlignment(const uint8_t* data) {
  for (int32_t i = 0; i < kAlignmentPositions; ++i) {
    if (data[i] == kSyncByte && data[i + kPacketSize] == kSyncByte &&
        data[i + 2 * kPacketSize] == kSyncByte)
      return i;
  }
  return -1;
}

// Starts the batch: when the carried bytes and the `start` bytes before the first sync byte
// add up to exactly one packet, that packet becomes the batch's first one. Otherwise both
// are discarded. Returns the batch's new byte count, kPacketSize or 0.
inline int32_t CompleteCutPacket(TsRealigner& realigner, const uint8_t* data, int32_t start) {
  // A start of 0 never completes: the carried bytes number at most 187.
  if (realigner.carryCount + start != kPacketSize) return 0;
  std::memcpy(realigner.carry + realigner.carryCount, data, static_cast<std::size_t>(start));
  std::memcpy(realigner.batch, realigner.carry, kPacketSize);
  return kPacketSize;
}

// Holds the tail of a sample, fewer than kPacketSize bytes, for the next one.
inline void KeepTail(TsRealigner& realigner, const uint8_t* tail, int32_t count) {
  std::memcpy(realigner.carry, tail, static_cast<std::size_t>(count));
  realigner.carryCount = count;
}

// Hands every whole packet among the first `count` bytes of `area` to sink, null packets
// left out. Only the PID is looked at: the sync byte of a packet is not tested again.
template <typename Sink>
void DeliverPackets(const uint8_t* area, int32_t count, Sink&& sink) {
  if (count < kPacketSize) return;
  const uint8_t* p = area;
  const uint8_t* const end = area + (count / kPacketSize) * kPacketSize;
  // Four at a time: with null packets rare, the four tests mostly fall through in a row.
  for (; end - p >= 4 * kPacketSize; p += 4 * kPacketSize) {
    if (!IsNullPacket(p)) sink(TsPacketView(p));
    if (!IsNullPacket(p + kPacketSize)) sink(TsPacketView(p + kPacketSize));
    if (!IsNullPacket(p + 2 * kPacketSize)) sink(TsPacketView(p + 2 * kPacketSize));
    if (!IsNullPacket(p + 3 * kPacketSize)) sink(TsPacketView(p + 3 * kPacketSize));
  }
  for (; p != end; p += kPacketSize) {
    if (!IsNullPacket(p)) sink(TsPacketView(p));
  }
}

// Whole packets that do not fit the batch behind what it holds: it is filled, delivered and
// emptied as often as needed, so nothing goes past its end and stream order is kept.
template <typename Sink>
void DeliverInFullBatches(TsRealigner& realigner, const uint8_t* next, const uint8_t* end, Sink&& sink) {
  while (next != end) {
    const int32_t room = kBatchBytes - realigner.batchCount;
    const int32_t take = end - next < room ? static_cast<int32_t>(end - next) : room;
    std::memcpy(realigner.batch + realigner.batchCount, next, static_cast<std::size_t>(take));
    realigner.batchCount += take;
    next += take;
    DeliverPackets(realigner.batch, realigner.batchCount, sink);
    realigner.batchCount = 0;
  }
}

// Handles one sample of `length` bytes. A sample shorter than kShortestBuffer (a negative
// length included) or without alignment is dropped whole. A dropped sample that held bytes
// held the rest of the carried packet too, so the carry goes with it: joined to a later
// sample it would make a packet of two. An empty or negative one leaves the carry as it was.
//
// The whole packets are gathered in batch with one copy and delivered from there. A sample
// with more whole packets than the batch has room for (longer than kBatchBytes) is gathered
// and delivered one full batch after the other.
template <typename Sink>
void RealignBuffer(TsRealigner& realigner, const uint8_t* data, int32_t length, Sink&& sink) {
  realigner.batchCount = 0;
  const int32_t start = length < kShortestBuffer ? -1 : FindAlignment(data);
  if (start < 0) {
    if (length > 0) realigner.carryCount = 0;
    return;
  }
  realigner.batchCount = CompleteCutPacket(realigner, data, start);

  // rest >= 377: at least two whole packets follow the alignment.
  const int32_t rest = length - start;
  const int32_t whole = rest / kPacketSize * kPacketSize;
  const uint8_t* const packets = data + start;
  if (whole <= kBatchBytes - realigner.batchCount) {
    std::memcpy(realigner.batch + realigner.batchCount, packets, static_cast<std::size_t>(whole));
    realigner.batchCount += whole;
    DeliverPackets(realigner.batch, realigner.batchCount, sink);
  } else {
    DeliverInFullBatches(realigner, packets, packets + whole, sink);
  }
  KeepTail(realigner, packets + whole, rest - whole);
  realigner.batchCount = 0;
}

}  // namespace trell
