#pragma once
// Where the plug-in's packets land: the stdcall packet callback copies each one into a buffer
// under a lock, the main thread takes the buffer and writes it out. The callback runs on the
// graph's streaming thread with the plug-in's mutex held, so it only copies.
#include <windows.h>

#include <stdint.h>

#include <vector>

#include "common/win32/critical_section.h"

namespace trellhost {

class PacketSink {
 public:
  PacketSink() = default;
  ~PacketSink();
  PacketSink(const PacketSink&) = delete;
  PacketSink& operator=(const PacketSink&) = delete;

  // The host's packet callback, bound to the one sink that is current.
  static int32_t __stdcall OnPacket(const uint8_t* packet, int32_t length);
  void MakeCurrent();

  // Forgets what came so far (a new transponder) and counts from zero again.
  void Restart();
  // Hands over the packets taken since the last call.
  void Take(std::vector<uint8_t>* out);
  // QueryPerformanceCounter value at the first packet since the last Restart, 0 before it.
  int64_t firstPacketAt();
  uint64_t wrongLengths();

 private:
  void Add(const uint8_t* packet, int32_t length);

  common::win32::CriticalSection lock_;
  std::vector<uint8_t> bytes_;
  uint64_t wrongLengths_ = 0;
  int64_t firstPacketAt_ = 0;
};

}  // namespace trellhost
