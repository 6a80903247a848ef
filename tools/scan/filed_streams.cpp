/*
 * Remembers, for each transport stream, the entry that filed it first, and treats an unknown
 * network as a match.
 */
#include "tools/scan/filed_streams.h"

namespace tools::scan {
namespace {

constexpr int32_t kUnknown = -1;

int32_t NetworkOf(const StreamId& id) { return id.originalNetworkId ? int32_t{*id.originalNetworkId} : kUnknown; }

}  // namespace

size_t FiledStreams::FiledBy(const StreamId& id) const {
  const int32_t network = NetworkOf(id);
  const auto [first, last] = filed_.equal_range(id.transportStreamId);
  for (auto it = first; it != last; ++it) {
    const int32_t filedNetwork = it->second.first;
    if (filedNetwork == network || filedNetwork == kUnknown || network == kUnknown) return it->second.second;
  }
  return 0;
}

void FiledStreams::File(const StreamId& id, size_t entry) {
  // A stream already matched is not added, so the first entry stands; entry 0 would read as not
  // filed.
  if (FiledBy(id) == 0) filed_.emplace(id.transportStreamId, std::make_pair(NetworkOf(id), entry));
}

}  // namespace tools::scan
