// Feeds the realigner a sequence of samples decoded from the input and compares everything
// it delivers, and the carry it keeps, with a plain model of the same rules written here on
// whole-stream terms: vectors, no limits. Every delivered block must be 188 bytes from a sync
// byte, in the sample or the carry. One input in four instead cuts a clean stream into
// samples at any byte, and every whole packet in them but the nulls must arrive, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "plugin/core/ts_realigner.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::size_t kPacket = 188;

struct Model {
  Bytes carry;  // the start of a cut packet, fewer than 188 bytes

  static bool IsNull(const uint8_t* p) { return (p[1] & 0x1F) == 0x1F && p[2] == 0xFF; }

  // Where three sync bytes 188 apart, or those of them inside the sample, first lie, from
  // `from` on; size if nowhere.
  static std::size_t Find(const uint8_t* s, std::size_t size, std::size_t from) {
    auto sync = [&](std::size_t at) { return at >= size || s[at] == 0x47; };
    for (std::size_t q = from; q < size; ++q)
      if (s[q] == 0x47 && sync(q + kPacket) && sync(q + 2 * kPacket)) return q;
    return size;
  }

  void Take(const uint8_t* sample, int32_t length, Bytes& out) {
    if (length <= 0) return;
    if (length < 3 * 188) {
      carry.clear();
      return;
    }
    const std::size_t size = static_cast<std::size_t>(length);
    auto emit = [&](const uint8_t* p) {
      if (!IsNull(p)) out.insert(out.end(), p, p + kPacket);
    };
    std::size_t at = Find(sample, size, 0);
    if (at == size) {
      carry.clear();
      return;
    }
    if (!carry.empty() && carry.size() + at == kPacket) {
      carry.insert(carry.end(), sample, sample + at);
      emit(carry.data());
    }
    for (;;) {
      // A block is a packet when the sync byte after it is one too, or lies past the sample.
      while (at + kPacket <= size && (at + kPacket == size || sample[at + kPacket] == 0x47)) {
        emit(sample + at);
        at += kPacket;
      }
      if (size - at < kPacket) break;
      at = Find(sample, size, at + 1);
      if (at == size) {
        carry.clear();
        return;
      }
    }
    carry.assign(sample + at, sample + size);
  }
};

// A clean stream from any byte on: packet k carries k, one in 16 is a null packet, and no
// byte but the sync byte is 0x47.
uint8_t CleanByte(uint64_t at) {
  const uint64_t k = at / kPacket;
  const std::size_t b = static_cast<std::size_t>(at % kPacket);
  const bool null = k % 16 == 5;
  switch (b) {
    case 0: return 0x47;
    case 1: return null ? 0x1F : 0x01;
    case 2: return null ? 0xFF : static_cast<uint8_t>(k % 7);
    case 3: case 4: case 5: case 6: {
      const uint8_t v = static_cast<uint8_t>(k >> (8 * (b - 3)));
      return v == 0x47 ? 0x80 : v;
    }
    default: {
      const uint8_t v = static_cast<uint8_t>(k * 31 + b * 7);
      return v == 0x47 ? 0x48 : v;
    }
  }
}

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

constexpr int32_t k512 = 512 * static_cast<int32_t>(kPacket);

// Sample lengths around the interesting bounds, and now and then any 32-bit value.
int32_t DecodeLength(Input& in) {
  const uint32_t code = in.Take(2);
  const uint32_t v = code & 0x3FFF;
  switch (code >> 14) {
    case 0: return 564 - 64 + static_cast<int32_t>(v % 1200);
    case 1: return static_cast<int32_t>(v % 20000);
    case 2: return k512 - 2048 + static_cast<int32_t>(v % 4096) + static_cast<int32_t>(v >> 13) * k512;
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

// Every block handed on is whole and starts with its sync byte: in the sample, or the joined
// packet in the carry.
bool Whole(const trell::TsRealigner& r, const uint8_t* sample, std::size_t size, const uint8_t* p) {
  const bool inSample = size >= kPacket && p >= sample && p <= sample + size - kPacket;
  return (inSample || p == r.carry) && p[0] == 0x47;
}

// Samples with an alignment of their own (564 bytes or more) or with no bytes at all, cut
// from a clean stream at any byte: every whole packet in them but the nulls arrives, in order.
bool CleanStreamArrivesWhole(Input& in, uint8_t* area, std::size_t longest) {
  trell::TsRealigner r{};
  uint64_t at = in.Take(1);  // the first sample may start inside a packet
  const uint64_t first = (at + kPacket - 1) / kPacket;
  uint64_t next = first;  // the packet expected next
  bool whole = true, inOrder = true;
  uint8_t* sample = nullptr;
  std::size_t size = 0;
  auto sink = [&](trell::TsPacketView p) {
    whole = whole && Whole(r, sample, size, p.data());
    while (next % 16 == 5) ++next;
    for (std::size_t b = 0; b < kPacket; ++b) inOrder = inOrder && p.data()[b] == CleanByte(next * kPacket + b);
    ++next;
  };
  std::size_t budget = 3 * static_cast<std::size_t>(k512);
  for (int samples = 0; !in.empty() && samples < 64; ++samples) {
    const int32_t length = DecodeLength(in);
    if (length > 0 && length < trell::kShortestBuffer) continue;
    size = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (size > budget || size > longest) continue;
    budget -= size;
    sample = size ? area + longest - size : nullptr;
    for (std::size_t b = 0; b < size; ++b) sample[b] = CleanByte(at + b);
    trell::RealignBuffer(r, sample, length, sink);
    at += size;
  }
  // Nothing missing: the packets up to the last whole one fed, nulls aside.
  uint64_t end = at / kPacket;
  while (next < end && next % 16 == 5) ++next;
  return whole && inOrder && (at < first * kPacket || next == end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static auto realigner = std::make_unique<trell::TsRealigner>();
  trell::TsRealigner& r = *realigner;
  // Bounded so that a run stays quick; beyond two long samples a sample adds nothing new.
  constexpr std::size_t kLongest = 2 * static_cast<std::size_t>(k512) + 2048;
  // Every sample ends where this area ends, so a read past a sample's end is caught.
  static const std::unique_ptr<uint8_t[]> area(new uint8_t[kLongest]);
  Input in{data, size};
  // One input in four is a clean stream's cuts.
  if ((in.Take(1) & 3) == 0) {
    if (!CleanStreamArrivesWhole(in, area.get(), kLongest)) std::abort();
    return 0;
  }

  // A fresh start: nothing carried, which is all of the state that outlives a sample.
  r.carryCount = 0;
  Model model;
  Bytes got, want;
  uint8_t* sample = nullptr;
  std::size_t sampleSize = 0;
  bool whole = true;
  auto sink = [&](trell::TsPacketView p) {
    whole = whole && Whole(r, sample, sampleSize, p.data());
    got.insert(got.end(), p.data(), p.data() + kPacket);
  };

  std::size_t budget = 3 * static_cast<std::size_t>(k512);
  for (int samples = 0; !in.empty() && samples < 64; ++samples) {
    const int32_t length = DecodeLength(in);
    sampleSize = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (sampleSize > budget || sampleSize > kLongest) continue;
    budget -= sampleSize;
    // No bytes at all for a length below 1.
    sample = sampleSize ? area.get() + kLongest - sampleSize : nullptr;
    MakeSample(in, sample, sampleSize, model.carry.size());
    got.clear();
    want.clear();
    trell::RealignBuffer(r, sample, length, sink);
    model.Take(sample, length, want);

    if (!whole || got != want || r.carryCount != static_cast<int32_t>(model.carry.size()) ||
        (!model.carry.empty() && std::memcmp(r.carry, model.carry.data(), model.carry.size()) != 0))
      std::abort();
  }
  return 0;
}
