#include "packet_sink.h"

#include "views/ts_view.h"

namespace trellhost {
namespace {

PacketSink* volatile current = nullptr;

}  // namespace

PacketSink::PacketSink(uint64_t limit) : limit_(limit) { InitializeCriticalSection(&lock_); }

PacketSink::~PacketSink() {
  if (current == this) ClearCurrent();
  DeleteCriticalSection(&lock_);
}

void PacketSink::MakeCurrent() { current = this; }
void PacketSink::ClearCurrent() { current = nullptr; }

int32_t __stdcall PacketSink::OnPacket(const uint8_t* packet, int32_t length) {
  PacketSink* sink = current;
  if (sink) sink->Add(packet, length);
  return 0;
}

void PacketSink::Add(const uint8_t* packet, int32_t length) {
  EnterCriticalSection(&lock_);
  if (length != tsview::kPacketSize) {
    ++wrongLengths_;
  } else if (limit_ == 0 || taken_ < limit_) {
    if (taken_ == 0) {
      LARGE_INTEGER now;
      QueryPerformanceCounter(&now);
      firstPacketAt_ = now.QuadPart;
    }
    bytes_.insert(bytes_.end(), packet, packet + tsview::kPacketSize);
    ++taken_;
  }
  LeaveCriticalSection(&lock_);
}

void PacketSink::Take(std::vector<uint8_t>* out) {
  out->clear();
  EnterCriticalSection(&lock_);
  out->swap(bytes_);
  LeaveCriticalSection(&lock_);
}

uint64_t PacketSink::taken() {
  EnterCriticalSection(&lock_);
  const uint64_t n = taken_;
  LeaveCriticalSection(&lock_);
  return n;
}

bool PacketSink::full() { return limit_ != 0 && taken() >= limit_; }

int64_t PacketSink::firstPacketAt() {
  EnterCriticalSection(&lock_);
  const int64_t t = firstPacketAt_;
  LeaveCriticalSection(&lock_);
  return t;
}

uint64_t PacketSink::wrongLengths() {
  EnterCriticalSection(&lock_);
  const uint64_t n = wrongLengths_;
  LeaveCriticalSection(&lock_);
  return n;
}

}  // namespace trellhost
