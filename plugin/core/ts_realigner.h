#pragma once
// Realignment of grabbed media samples into whole packets. A sample has whatever size the
// capture filter chose and need not start or end on a packet boundary; the realigner finds
// the alignment, joins the packet cut at the end of the previous sample with its rest, and
// hands every whole packet that is not a null packet to a sink, in stream order.
//
// A packet is a 188-byte block that starts with a sync byte and is followed by one, as far
// as the sample shows: the last whole block of a sample is taken on its own sync byte. A
// block that fails this (the stream slipped, a corrupt stretch, a retune's splice) is no
// packet, and the alignment is looked for afresh from the byte after its start, within the
// same sample, by the same rule as at the sample's start: three sync bytes 188 apart, or
// near the sample's end those of them that lie in it. So a new stream that begins late in a
// sample still has its first packets delivered, the last of them carried and joined.
//
// Pure: it knows nothing of locks or of the host. The caller serialises the calls and gives
// the sink, any callable taking a TsPacketView. The view points into the sample, or into
// `carry` for the joined packet, and is valid only while the sink runs. Nothing is copied but
// the cut packet's two parts.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plugin/core/ts_packet.h"

namespace trell {

// The shortest sample handled, three packets: room for an alignment's three sync bytes at
// its start.
constexpr int32_t kShortestBuffer = 3 * kPacketSize;  // 564

// Carried between samples. Invariant between calls: 0 <= carryCount < kPacketSize, and
// carry[0, carryCount) are the first bytes of the packet cut at the end of the last handled
// sample, from its sync byte on. Starts zeroed and is never reset here.
struct TsRealigner {
  uint8_t carry[kPacketSize];
  int32_t carryCount;
};

// The first position at or after `from` with a sync byte there and 188 and 376 bytes on, of
// those before `end`; nullptr when there is none. Reads no byte at or past `end`.
inline const uint8_t* FindAlignment(const uint8_t* from, const uint8_t* end) {
  const uint8_t* p = from;
  for (; end - p > 2 * kPacketSize; ++p) {
    if (p[0] == kSyncByte && p[kPacketSize] == kSyncByte && p[2 * kPacketSize] == kSyncByte) return p;
  }
  for (; end - p > kPacketSize; ++p) {
    if (p[0] == kSyncByte && p[kPacketSize] == kSyncByte) return p;
  }
  for (; p < end; ++p) {
    if (p[0] == kSyncByte) return p;
  }
  return nullptr;
}

template <typename Sink>
inline void DeliverPacket(const uint8_t* packet, Sink& sink) {
  if (!IsNullPacket(packet)) sink(TsPacketView(packet));
}

// When the carried bytes and the `start` bytes before the sample's first alignment make
// exactly one packet, it is completed in `carry` and delivered: the alignment found at
// `start` is its following sync byte. Otherwise both parts are discarded.
template <typename Sink>
void JoinCutPacket(TsRealigner& realigner, const uint8_t* data, std::ptrdiff_t start, Sink& sink) {
  // Nothing carried is no cut packet, though the alignment may lie 188 bytes in.
  if (realigner.carryCount == 0 || realigner.carryCount + start != kPacketSize) return;
  std::memcpy(realigner.carry + realigner.carryCount, data, static_cast<std::size_t>(start));
  DeliverPacket(realigner.carry, sink);
}

// Delivers the packets from the aligned position p on (a sync byte at p) and returns where
// they end: at a block that is no packet, or with fewer than 188 bytes left, which then start
// with a sync byte.
template <typename Sink>
const uint8_t* DeliverAligned(const uint8_t* p, const uint8_t* end, Sink& sink) {
  // Four at a time while the four following sync bytes lie in the sample: with breaks and
  // null packets rare, the tests mostly fall through in a row.
  while (end - p > 4 * kPacketSize && p[kPacketSize] == kSyncByte && p[2 * kPacketSize] == kSyncByte &&
         p[3 * kPacketSize] == kSyncByte && p[4 * kPacketSize] == kSyncByte) {
    DeliverPacket(p, sink);
    DeliverPacket(p + kPacketSize, sink);
    DeliverPacket(p + 2 * kPacketSize, sink);
    DeliverPacket(p + 3 * kPacketSize, sink);
    p += 4 * kPacketSize;
  }
  while (end - p > kPacketSize && p[kPacketSize] == kSyncByte) {
    DeliverPacket(p, sink);
    p += kPacketSize;
  }
  if (end - p == kPacketSize) {  // the sample's last block, its successor not yet seen
    DeliverPacket(p, sink);
    p = end;
  }
  return p;
}

// Handles one sample of `length` bytes. A sample shorter than kShortestBuffer (a negative
// length included) or without alignment delivers nothing. A sample that held bytes and gave
// no tail to carry takes the carry along: its rest was in those bytes, and joined to a later
// sample it would make a packet of two. An empty or negative one leaves the carry as it was.
template <typename Sink>
void RealignBuffer(TsRealigner& realigner, const uint8_t* data, int32_t length, Sink&& sink) {
  if (length <= 0) return;
  const uint8_t* const end = data + length;
  const uint8_t* p = length < kShortestBuffer ? nullptr : FindAlignment(data, end);
  if (!p) {
    realigner.carryCount = 0;
    return;
  }
  JoinCutPacket(realigner, data, p - data, sink);
  for (;;) {
    p = DeliverAligned(p, end, sink);
    if (end - p < kPacketSize) break;
    p = FindAlignment(p + 1, end);
    if (!p) {
      realigner.carryCount = 0;
      return;
    }
  }
  const int32_t tail = static_cast<int32_t>(end - p);
  std::memcpy(realigner.carry, p, static_cast<std::size_t>(tail));
  realigner.carryCount = tail;
}

}  // namespace trell
