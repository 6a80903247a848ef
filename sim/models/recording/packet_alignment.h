#pragma once
// Where a recording's whole packets start: a capture may begin mid-packet, so the first bytes
// are skipped up to the first sync byte that repeats every 188 bytes.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace sim::recording {

// How many sync bytes in a row, 188 apart, make an alignment (fewer when the bytes hold fewer
// whole packets).
constexpr size_t kSyncRun = 5;

// The offset, below one packet, of the first whole packet in bytes; none when no offset has a
// sync byte every 188 bytes.
std::optional<size_t> FindPacketStart(const uint8_t* bytes, size_t length);

}  // namespace sim::recording
