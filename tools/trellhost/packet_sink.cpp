/*
 * Collects the plug-in's packets in memory. OnPacket has no context argument, so it finds its sink
 * through the atomic current; Add appends under lock_ what Take later swaps out. Until MakeCurrent
 * is called, packets are dropped.
 */
#include "packet_sink.h"

#include <atomic>

#include "dvb/ts/packet.h"

namespace trellhost {
namespace {

// Read by the streaming thread at every packet, set by the main thread.
std::atomic<PacketSink*> current{nullptr};

}  // namespace

PacketSink::~PacketSink() {
  PacketSink* self = this;
  // Clears current only if it still names this sink, so one made current later stays in place.
  current.compare_exchange_strong(self, nullptr);
}

void PacketSink::MakeCurrent() { current.store(this); }

int32_t __stdcall PacketSink::OnPacket(const uint8_t* packet, int32_t length) {
  PacketSink* sink = current.load();
  if (sink) sink->Add(packet, length);
  return 0;
}

void PacketSink::Add(const uint8_t* packet, int32_t length) {
  common::win32::SectionHold hold(lock_);
  if (length != dvb::ts::kPacketSize) {
    ++wrongLengths_;
    return;
  }
  if (firstPacketAt_ == 0) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    firstPacketAt_ = now.QuadPart;
  }
  bytes_.insert(bytes_.end(), packet, packet + dvb::ts::kPacketSize);
}

void PacketSink::Restart() {
  common::win32::SectionHold hold(lock_);
  bytes_.clear();
  firstPacketAt_ = 0;
}

void PacketSink::Take(std::vector<uint8_t>* out) {
  out->clear();
  common::win32::SectionHold hold(lock_);
  // The swap keeps the lock short and leaves out's old capacity for the next packets.
  out->swap(bytes_);
}

int64_t PacketSink::firstPacketAt() {
  common::win32::SectionHold hold(lock_);
  return firstPacketAt_;
}

uint64_t PacketSink::wrongLengths() {
  common::win32::SectionHold hold(lock_);
  return wrongLengths_;
}

}  // namespace trellhost
