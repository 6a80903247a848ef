/*
 * Follows a tune request on its way to the tuner's lock block. ReadTuneRequest takes four fields
 * out of the host's raw bytes, and FillLockParams turns them and a port into TunerLockParams. The
 * result is compared byte by byte with an image that WriteLockFields builds over the same filler,
 * so the layout and the untouched bytes count as much as the values.
 */
#include "plugin/core/tune_params.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "tests/cases/tune_cases.h"
#include "common/views/lock_block.h"

namespace trell {
namespace {

// The lock block as the tuner library reads it: little-endian bytes at fixed offsets.
using ExpectedBlock = common::views::lock_block::LockFields;

// reserved1 and the last two bytes are never written: they keep the filler.
void ExpectBlock(const TunerLockParams& params, const ExpectedBlock& e, uint8_t filler) {
  uint8_t want[common::views::lock_block::kSize];
  std::memset(want, filler, sizeof want);
  common::views::lock_block::WriteLockFields(e, want);
  uint8_t got[common::views::lock_block::kSize];
  std::memcpy(got, &params, sizeof got);
  for (size_t i = 0; i < common::views::lock_block::kSize; ++i) EXPECT_EQ(got[i], want[i]) << "block byte " << i;
}

TEST(TuneParams, RequestBecomesTheLockBlock) {
  for (const cases::TuneCase& c : cases::kTuneCases) {
    SCOPED_TRACE(c.name);
    const TuneRequestFields request{c.request.frequencyKHz, c.request.polarity, c.request.symbolRate,
                                    c.request.lofKHz};
    // With a 0x00 filler alone, a stray zero stored into reserved1 would go unseen; 0xA5 exposes
    // it, and also a field that was left unset.
    for (uint8_t filler : {0x00, 0xA5}) {
      TunerLockParams params;
      std::memset(&params, filler, sizeof params);
      FillLockParams(params, request, c.port);
      ExpectBlock(params, c.block, filler);
    }
  }
}

TEST(TuneParams, EveryFieldIsRewrittenByTheNextTune) {
  TunerLockParams params{};
  FillLockParams(params, {3900000, 0, 27500000, 5150 * 1000}, 4);
  FillLockParams(params, {11000000, 7, 22000000, 9750 * 1000}, 2);
  // 11000000 and 22000000 are divided by 1000, and polarity 7 gives the final 1. The filler is 0
  // because params began zeroed.
  ExpectBlock(params, {11000, 22000, TUNE_UNIVERSAL, 2, 1, 0, 1}, 0);
}

// The request's fields sit at byte offsets 8, 12, 13 and 17, 13 and 17 unaligned; the
// request itself may sit at any address.
TEST(TuneRequestReader, TakesEachFieldByteExactFromItsOffset) {
  uint8_t storage[64];
  // Four shifts put each field on every remainder modulo 4.
  for (std::size_t shift = 0; shift < 4; ++shift) {
    SCOPED_TRACE(shift);
    for (std::size_t i = 0; i < sizeof storage; ++i) storage[i] = static_cast<uint8_t>(0xC0 + i);
    uint8_t* request = storage + shift;
    // The top byte of each 32-bit field has its high bit set, so the expected values are negative.
    const uint8_t fields[13] = {0x11, 0x22, 0x33, 0x84, 0x5A, 0x01, 0x02, 0x03, 0xF4, 0x71, 0x72, 0x73, 0x94};
    std::memcpy(request + 8, fields, sizeof fields);
    const TuneRequestFields got = ReadTuneRequest(request);
    EXPECT_EQ(got.frequencyKHz, static_cast<int32_t>(0x84332211u));
    EXPECT_EQ(got.polarity, 0x5A);
    EXPECT_EQ(got.symbolRate, static_cast<int32_t>(0xF4030201u));
    EXPECT_EQ(got.lofKHz, static_cast<int32_t>(0x94737271u));
  }
}

TEST(TuneRequestReader, BytesOutsideTheFieldsDoNotCount) {
  uint8_t a[32], b[32];
  for (int i = 0; i < 32; ++i) {
    a[i] = static_cast<uint8_t>(i * 7);
    // Offsets 8 to 20 are equal in both buffers; every other byte is inverted, so any outside bit
    // that leaked into a field would make the two results differ.
    b[i] = (i >= 8 && i < 21) ? a[i] : static_cast<uint8_t>(~a[i]);
  }
  const TuneRequestFields x = ReadTuneRequest(a), y = ReadTuneRequest(b);
  EXPECT_EQ(x.frequencyKHz, y.frequencyKHz);
  EXPECT_EQ(x.polarity, y.polarity);
  EXPECT_EQ(x.symbolRate, y.symbolRate);
  EXPECT_EQ(x.lofKHz, y.lofKHz);
}

}  // namespace
}  // namespace trell
