#include "core/tune_params.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "views/lock_block.h"

namespace trell {
namespace {

// The lock block as the tuner library reads it: little-endian bytes at fixed offsets.
using ExpectedBlock = lockview::LockFields;

// reserved1 and the last two bytes are never written: they keep the filler.
void ExpectBlock(const TunerLockParams& params, const ExpectedBlock& e, uint8_t filler) {
  uint8_t want[lockview::kSize];
  std::memset(want, filler, sizeof want);
  lockview::WriteLockFields(e, want);
  uint8_t got[lockview::kSize];
  std::memcpy(got, &params, sizeof got);
  for (size_t i = 0; i < lockview::kSize; ++i) EXPECT_EQ(got[i], want[i]) << "block byte " << i;
}

constexpr uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

struct TuneCase {
  const char* name;
  TuneRequestFields request;
  uint8_t port;
  ExpectedBlock block;
};

// Universal preset: 9750 / 10600, switch 11700, Ku.
#define UNIVERSAL 11700, 10600, 9750
#define CBAND 0, 5150, 5150
#define KU11250 0, 14350, 11250

const TuneCase kTuneCases[] = {
    {"C-band at 5150 MHz exactly", {3900000, 0, 27500000, 5150 * 1000}, 1, {3900, 27500, CBAND, 1, 0, 1, 2}},
    {"C-band up to 999 kHz above", {3900000, 1, 27500000, 5150 * 1000 + 999}, 1, {3900, 27500, CBAND, 1, 0, 1, 1}},
    {"one kHz below C-band is universal", {3900000, 1, 27500000, 5150 * 1000 - 1}, 1, {3900, 27500, UNIVERSAL, 1, 1, 0, 1}},
    {"C-band low frequency still high band", {1, 0, 1000, 5150 * 1000}, 2, {0, 1, CBAND, 2, 0, 1, 2}},
    {"10750 is universal", {11000000, 0, 22000000, 10750 * 1000}, 1, {11000, 22000, UNIVERSAL, 1, 1, 0, 2}},
    {"9750 is universal", {11000000, 0, 22000000, 9750 * 1000}, 4, {11000, 22000, UNIVERSAL, 4, 1, 0, 2}},
    {"LOF 0 is universal", {11000000, 0, 22000000, 0}, 1, {11000, 22000, UNIVERSAL, 1, 1, 0, 2}},
    {"11250 preset", {12000000, 1, 27500000, 11250 * 1000}, 3, {12000, 27500, KU11250, 3, 1, 1, 1}},
    {"11250 preset at frequency 0", {0, 1, 0, 11250 * 1000}, 1, {0, 0, KU11250, 1, 1, 1, 1}},
    {"just below the switch is low band", {11700 * 1000 - 1, 0, 27500000, 9750 * 1000}, 1,
     {11699, 27500, UNIVERSAL, 1, 1, 0, 2}},
    {"the switch itself is high band", {11700 * 1000, 0, 27500000, 9750 * 1000}, 1,
     {11700, 27500, UNIVERSAL, 1, 1, 1, 2}},
    {"polarity 255 is 1", {11000000, 255, 27500000, 9750 * 1000}, 2, {11000, 27500, UNIVERSAL, 2, 1, 0, 1}},
    {"symbol rate remainder dropped", {11000000, 1, 27499999, 9750 * 1000}, 1, {11000, 27499, UNIVERSAL, 1, 1, 0, 1}},
    {"sub-MHz dropped, not rounded", {11699999, 1, 27500999, 9750 * 1000}, 1, {11699, 27500, UNIVERSAL, 1, 1, 0, 1}},
    // Negative values truncate toward zero; the unsigned band test then sees a huge value.
    {"negative frequency", {-1999, 1, -27500999, -5150 * 1000}, 1,
     {U(-1), U(-27500), UNIVERSAL, 1, 1, 1, 1}},
    {"negative under 1000 is 0", {-999, 1, -999, -999}, 1, {0, 0, UNIVERSAL, 1, 1, 0, 1}},
    {"INT32_MIN everywhere", {INT32_MIN, 0, INT32_MIN, INT32_MIN}, 1,
     {U(-2147483), U(-2147483), UNIVERSAL, 1, 1, 1, 2}},
    {"INT32_MAX everywhere", {INT32_MAX, 1, INT32_MAX, INT32_MAX}, 4, {2147483, 2147483, UNIVERSAL, 4, 1, 1, 1}},
    {"INT32_MAX frequency on C-band", {INT32_MAX, 0, INT32_MIN, 5150 * 1000}, 1,
     {2147483, U(-2147483), CBAND, 1, 0, 1, 2}},
};

TEST(TuneParams, RequestBecomesTheLockBlock) {
  for (const TuneCase& c : kTuneCases) {
    SCOPED_TRACE(c.name);
    for (uint8_t filler : {0x00, 0xA5}) {
      TunerLockParams params;
      std::memset(&params, filler, sizeof params);
      FillLockParams(params, c.request, c.port);
      ExpectBlock(params, c.block, filler);
    }
  }
}

TEST(TuneParams, EveryFieldIsRewrittenByTheNextTune) {
  TunerLockParams params{};
  FillLockParams(params, {3900000, 0, 27500000, 5150 * 1000}, 4);
  FillLockParams(params, {11000000, 7, 22000000, 9750 * 1000}, 2);
  ExpectBlock(params, {11000, 22000, UNIVERSAL, 2, 1, 0, 1}, 0);
}

// The request's fields sit at byte offsets 8, 12, 13 and 17, 13 and 17 unaligned; the
// request itself may sit at any address.
TEST(TuneRequestReader, TakesEachFieldByteExactFromItsOffset) {
  uint8_t storage[64];
  for (std::size_t shift = 0; shift < 4; ++shift) {
    SCOPED_TRACE(shift);
    for (std::size_t i = 0; i < sizeof storage; ++i) storage[i] = static_cast<uint8_t>(0xC0 + i);
    uint8_t* request = storage + shift;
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
