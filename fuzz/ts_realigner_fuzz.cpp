// Feeds the realigner a sequence of samples decoded from the input and compares everything
// it delivers, and the carry it keeps, with a plain model of the same rules written here
// on whole-stream terms: vectors, no batch, no limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/ts_realigner.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::size_t kPacket = 188;

struct Model {
  Bytes carry;  // the start of a cut packet, fewer than 188 bytes

  static bool IsNull(const uint8_t* p) { return (p[1] & 0x1F) == 0x1F && p[2] == 0xFF; }

  void Take(const uint8_t* sample, int32_t length, Bytes& out) {
    if (length <= 0) return;
    // A dropped sample with bytes in it takes the cut packet's rest, and so the carry, along.
    if (length < 3 * 188) {
      carry.clear();
      return;
    }
    const std::size_t size = static_cast<std::size_t>(length);
    std::size_t at = 0;
    while (at < kPacket && !(sample[at] == 0x47 && sample[at + 188] == 0x47 && sample[at + 376] == 0x47)) ++at;
    if (at == kPacket) {
      carry.clear();
      return;
    }
    Bytes packets;
    if (carry.size() + at == kPacket) {
      packets = carry;
      packets.insert(packets.end(), sample, sample + at);
    }
    const std::size_t whole = (size - at) / kPacket * kPacket;
    packets.insert(packets.end(), sample + at, sample + at + whole);
    for (std::size_t p = 0; p < packets.size(); p += kPacket)
      if (!IsNull(&packets[p])) out.insert(out.end(), &packets[p], &packets[p] + kPacket);
    carry.assign(sample + at + whole, sample + size);
  }
};

// Reads the input front to back; past its end every read gives zeros.
struct Input {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  bool empty() const { return at >= size; }
  uint32_t Take(int bytes) {
    uint32_t v = 0;
    for (int b = 0; b < bytes; ++b) v |= static_cast<uint32_t>(at < size ? data[at++] : 0) << (8 * b);
    return v;
  }
};

// Sample lengths around the interesting bounds, and now and then any 32-bit value.
int32_t DecodeLength(Input& in) {
  const uint32_t code = in.Take(2);
  const uint32_t v = code & 0x3FFF;
  switch (code >> 14) {
    case 0: return 564 - 64 + static_cast<int32_t>(v % 1200);
    case 1: return static_cast<int32_t>(v % 20000);
    case 2: return trell::kBatchBytes - 2048 + static_cast<int32_t>(v % 4096) + static_cast<int32_t>(v >> 13) * trell::kBatchBytes;
    default: return static_cast<int32_t>(in.Take(4));
  }
}

// One sample of one fill byte with packets laid from a chosen phase, or from where the
// stream would continue, chosen null packets and broken sync bytes, then raw input bytes
// over its start. Written into exactly `length` bytes at s.
void MakeSample(Input& in, uint8_t* s, std::size_t length, std::size_t carried) {
  const uint32_t flags = in.Take(1);
  const std::size_t phase = (flags & 1) ? (kPacket - carried) % kPacket : in.Take(1) % kPacket;
  const int fill = static_cast<int>(in.Take(1));
  if (length) std::memset(s, fill, length);
  const uint32_t nullEvery = (flags >> 1) & 7;   // 0: none
  const uint32_t breakEvery = (flags >> 4) & 7;  // 0: none
  const uint8_t flagBits = static_cast<uint8_t>(flags & 0xE0);
  std::size_t k = 0;
  for (std::size_t p = phase; p < length; p += kPacket, ++k) {
    s[p] = (breakEvery && k % (breakEvery + 1) == breakEvery) ? 0x46 : 0x47;
    if (nullEvery && k % nullEvery == 0 && p + 2 < length) {
      s[p + 1] = static_cast<uint8_t>(0x1F | flagBits);
      s[p + 2] = 0xFF;
    } else if (p + 2 < length) {
      s[p + 1] = static_cast<uint8_t>(k >> 8);
      s[p + 2] = static_cast<uint8_t>(k);
    }
  }
  const std::size_t raw = std::min<std::size_t>(in.Take(1) * 4, length);
  for (std::size_t b = 0; b < raw; ++b) s[b] = static_cast<uint8_t>(in.Take(1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static auto realigner = std::make_unique<trell::TsRealigner>();
  trell::TsRealigner& r = *realigner;
  // A fresh start: nothing carried, which is all of the state that outlives a sample.
  r.carryCount = 0;
  r.batchCount = 0;
  Model model;
  Input in{data, size};
  Bytes got, want;
  bool outside = false;
  auto sink = [&](trell::TsPacketView p) {
    if (p.data() < r.batch || p.data() + kPacket > r.batch + trell::kBatchBytes) outside = true;
    got.insert(got.end(), p.data(), p.data() + kPacket);
  };

  // Bounded so that a run stays quick; beyond two batches a sample adds nothing new.
  constexpr std::size_t kLongest = 2 * trell::kBatchBytes + 2048;
  std::size_t budget = 3 * trell::kBatchBytes;
  // Every sample ends where this area ends, so a read past a sample's end is caught.
  static const std::unique_ptr<uint8_t[]> area(new uint8_t[kLongest]);
  for (int samples = 0; !in.empty() && samples < 64; ++samples) {
    const int32_t length = DecodeLength(in);
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (size > budget || size > kLongest) continue;
    budget -= size;
    // No bytes at all for a length below 1.
    uint8_t* const sample = size ? area.get() + kLongest - size : nullptr;
    MakeSample(in, sample, size, model.carry.size());
    got.clear();
    want.clear();
    trell::RealignBuffer(r, sample, length, sink);
    model.Take(sample, length, want);

    if (outside || got != want || r.batchCount != 0 ||
        r.carryCount != static_cast<int32_t>(model.carry.size()) ||
        (!model.carry.empty() && std::memcmp(r.carry, model.carry.data(), model.carry.size()) != 0))
      std::abort();
  }
  return 0;
}
