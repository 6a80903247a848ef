#pragma once
// The transport streams a scan has filed, each under the list entry that brought it first. A
// transport stream is one wherever it is received (original_network_id, transport_stream_id):
// a second entry that locks it, a neighbour of the carrier or the list naming it twice with
// another frequency, is its repeat, and its services are not written twice.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace tools::scan {

struct StreamId {
  std::optional<uint16_t> originalNetworkId;  // unknown when neither the SDT nor the NIT came
  uint16_t transportStreamId = 0;
};

class FiledStreams {
 public:
  // The entry (from 1) that filed the stream, 0 when none has. An unknown original network
  // matches any of the same transport_stream_id.
  size_t FiledBy(const StreamId& id) const;
  void File(const StreamId& id, size_t entry);

 private:
  // transport_stream_id, then original_network_id (-1: unknown), to the entry
  std::multimap<uint16_t, std::pair<int32_t, size_t>> filed_;
};

}  // namespace tools::scan
