/*
 * Pairs tune requests, given in kHz and signed, with the block expected once frequency, symbol
 * rate and LOF have been cut to thousands. The LOF picks one of three presets, the preset's switch
 * decides the band, and the port passes through unchanged. The rows sit on the edges of these
 * rules: one kHz either side of a limit, negative values and both ends of int32_t.
 */
#pragma once
// Tune requests and the lock block each must become, checked by the native tests on the pure
// mapping and by the Wine tests through the DLL to the simulated tuner.
#include <climits>
#include <cstdint>

#include "common/views/lock_block.h"

namespace cases {

struct TuneRequestValues {
  int32_t frequencyKHz;
  // 0 becomes 2 in the block and every other value becomes 1, which the rows with 7 and 255 pin
  // down.
  uint8_t polarity;
  int32_t symbolRate;
  // Compared in whole MHz: 5150000 to 5150999 all give 5150 and pick C-band, while 5149999 gives
  // 5149 and falls back to universal, as do 0 and negative values.
  int32_t lofKHz;
};

struct TuneCase {
  const char* name;
  TuneRequestValues request;
  uint8_t port;  // the committed-switch port selected before the tune
  // Filled by position, so the rows depend on the order in which LockFields declares its members.
  common::views::lock_block::LockFields block;
};

// Wraps modulo 2^32, so U(-1) is 4294967295; a bare negative constant in braces would not compile
// for an unsigned field.
constexpr uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// Switch, high LOF and low LOF of each preset the request's LOF picks.
#define TUNE_UNIVERSAL 11700, 10600, 9750
// With the switch at 0 no unsigned frequency lies below it, so even a request of 1 kHz, cut to 0
// MHz, expects the high band.
#define TUNE_CBAND 0, 5150, 5150
#define TUNE_KU11250 0, 14350, 11250

// After the three preset values come the port, a flag that is 0 only for C-band, the high band
// flag and the polarity. For example, 11699999 kHz is cut to 11699, below 11700, so the band flag
// is 0; rounding would give 11700 and turn it to 1.
inline const TuneCase kTuneCases[] = {
    {"C-band at 5150 MHz exactly", {3900000, 0, 27500000, 5150 * 1000}, 1, {3900, 27500, TUNE_CBAND, 1, 0, 1, 2}},
    {"C-band at 3840 MHz", {3840000, 0, 27500000, 5150000}, 1, {3840, 27500, TUNE_CBAND, 1, 0, 1, 2}},
    {"C-band up to 999 kHz above", {3900000, 1, 27500000, 5150 * 1000 + 999}, 1,
     {3900, 27500, TUNE_CBAND, 1, 0, 1, 1}},
    {"C-band, LOF 999 kHz above, sub-MHz dropped", {3840999, 1, 27500999, 5150999}, 2,
     {3840, 27500, TUNE_CBAND, 2, 0, 1, 1}},
    {"one kHz below C-band is universal", {3900000, 1, 27500000, 5150 * 1000 - 1}, 1,
     {3900, 27500, TUNE_UNIVERSAL, 1, 1, 0, 1}},
    {"one kHz below C-band on port 3", {3840000, 1, 27500000, 5149999}, 3, {3840, 27500, TUNE_UNIVERSAL, 3, 1, 0, 1}},
    {"C-band low frequency still high band", {1, 0, 1000, 5150 * 1000}, 2, {0, 1, TUNE_CBAND, 2, 0, 1, 2}},
    {"10750 is universal", {11000000, 0, 22000000, 10750 * 1000}, 1, {11000, 22000, TUNE_UNIVERSAL, 1, 1, 0, 2}},
    {"10750 on port 4", {11000000, 0, 22000000, 10750000}, 4, {11000, 22000, TUNE_UNIVERSAL, 4, 1, 0, 2}},
    {"9750 is universal", {11000000, 0, 22000000, 9750 * 1000}, 4, {11000, 22000, TUNE_UNIVERSAL, 4, 1, 0, 2}},
    {"LOF 0 is universal", {11000000, 0, 22000000, 0}, 1, {11000, 22000, TUNE_UNIVERSAL, 1, 1, 0, 2}},
    {"LOF 0 with polarity 255", {11000000, 255, 22000000, 0}, 1, {11000, 22000, TUNE_UNIVERSAL, 1, 1, 0, 1}},
    {"11250 preset", {12000000, 1, 27500000, 11250 * 1000}, 3, {12000, 27500, TUNE_KU11250, 3, 1, 1, 1}},
    {"11250 preset on port 2", {12000000, 1, 27500000, 11250000}, 2, {12000, 27500, TUNE_KU11250, 2, 1, 1, 1}},
    {"11250 preset at frequency 0", {0, 1, 0, 11250 * 1000}, 1, {0, 0, TUNE_KU11250, 1, 1, 1, 1}},
    {"11250 preset at frequency 0, polarity 0", {0, 0, 0, 11250000}, 1, {0, 0, TUNE_KU11250, 1, 1, 1, 2}},
    {"just below the switch is low band", {11700 * 1000 - 1, 0, 27500000, 9750 * 1000}, 1,
     {11699, 27500, TUNE_UNIVERSAL, 1, 1, 0, 2}},
    {"just below the switch, symbol rate remainder", {11699999, 0, 27499999, 9750000}, 1,
     {11699, 27499, TUNE_UNIVERSAL, 1, 1, 0, 2}},
    {"the switch itself is high band", {11700 * 1000, 0, 27500000, 9750 * 1000}, 1,
     {11700, 27500, TUNE_UNIVERSAL, 1, 1, 1, 2}},
    {"polarity 255 is 1", {11000000, 255, 27500000, 9750 * 1000}, 2, {11000, 27500, TUNE_UNIVERSAL, 2, 1, 0, 1}},
    {"symbol rate remainder dropped", {11000000, 1, 27499999, 9750 * 1000}, 1,
     {11000, 27499, TUNE_UNIVERSAL, 1, 1, 0, 1}},
    {"sub-MHz dropped, not rounded", {11699999, 1, 27500999, 9750 * 1000}, 1,
     {11699, 27500, TUNE_UNIVERSAL, 1, 1, 0, 1}},
    // Negative values truncate toward zero; the unsigned band test then sees a huge value.
    {"negative frequency", {-1999, 1, -27500999, -5150 * 1000}, 1, {U(-1), U(-27500), TUNE_UNIVERSAL, 1, 1, 1, 1}},
    {"negative values, polarity 7", {-12000999, 7, -27500999, -5150000}, 3,
     {U(-12000), U(-27500), TUNE_UNIVERSAL, 3, 1, 1, 1}},
    {"negative under 1000 is 0", {-999, 1, -999, -999}, 1, {0, 0, TUNE_UNIVERSAL, 1, 1, 0, 1}},
    {"INT32_MIN everywhere", {INT32_MIN, 0, INT32_MIN, INT32_MIN}, 1,
     {U(-2147483), U(-2147483), TUNE_UNIVERSAL, 1, 1, 1, 2}},
    {"INT32_MIN everywhere on port 4", {INT32_MIN, 0, INT32_MIN, INT32_MIN}, 4,
     {U(-2147483), U(-2147483), TUNE_UNIVERSAL, 4, 1, 1, 2}},
    {"INT32_MAX everywhere", {INT32_MAX, 1, INT32_MAX, INT32_MAX}, 4, {2147483, 2147483, TUNE_UNIVERSAL, 4, 1, 1, 1}},
    {"INT32_MAX everywhere on port 1", {INT32_MAX, 1, INT32_MAX, INT32_MAX}, 1,
     {2147483, 2147483, TUNE_UNIVERSAL, 1, 1, 1, 1}},
    {"INT32_MAX frequency on C-band", {INT32_MAX, 0, INT32_MIN, 5150 * 1000}, 1,
     {2147483, U(-2147483), TUNE_CBAND, 1, 0, 1, 2}},
};

}  // namespace cases
