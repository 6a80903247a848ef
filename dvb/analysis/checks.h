#pragma once
// The ETR 290 checks of a transport stream, first priority (the stream cannot be decoded)
// then second (parts of it will fail), by their ETR 290 names, and the intervals they hold a
// stream to, in 27 MHz ticks.
#include <array>
#include <cstddef>
#include <cstdint>

namespace dvb::analysis {

constexpr uint64_t kClockHz = 27000000;
constexpr uint64_t Milliseconds(uint64_t ms) { return ms * (kClockHz / 1000); }

enum class Check : uint8_t {
  kTsSyncLoss,            // two or more sync bytes in a row wrong; back after five right
  kSyncByteError,         // one sync byte wrong among right ones
  kPatError,              // no PAT section on PID 0 within kPatInterval, another table there, or scrambled
  kContinuityCountError,  // a packet lost, out of order, or sent more than twice
  kPmtError,              // a PID the PAT names without a PMT section within kPmtInterval, or scrambled
  kPidError,              // a PID a PMT names absent for longer than the PID interval chosen
  kTransportError,        // the transport_error_indicator set
  kCrcError,              // a table section whose CRC fails
  kPcrRepetitionError,    // two PCRs of a PID further apart than kPcrRepetitionInterval
  kPcrDiscontinuityError, // a PCR more than kPcrDiscontinuityLimit from the last, or back, unannounced
  kPcrAccuracyError,      // a PCR further than kPcrAccuracy from where the stream's rate puts it
  kPtsError,              // two PTSs of a PID further apart than kPtsInterval
  kCatError,              // a scrambled packet without a CAT before it, or another table on PID 1
};
constexpr size_t kCheckCount = 13;

constexpr uint64_t kPatInterval = Milliseconds(500);
constexpr uint64_t kPmtInterval = Milliseconds(500);
constexpr uint64_t kDefaultPidInterval = Milliseconds(5000);
constexpr uint64_t kPcrRepetitionInterval = Milliseconds(40);
constexpr uint64_t kPcrDiscontinuityLimit = Milliseconds(100);
constexpr uint64_t kPcrAccuracy = kClockHz * 500 / 1000000000;  // 500 ns: 13 ticks
constexpr uint64_t kPtsInterval = Milliseconds(700);
constexpr int kSyncLostAfter = 2;
constexpr int kSyncFoundAfter = 5;

// 1 or 2.
int PriorityOf(Check check);
// The ETR 290 name: "TS_sync_loss", "PCR_accuracy_error"...
const char* NameOf(Check check);

constexpr std::array<Check, kCheckCount> kAllChecks = {
    Check::kTsSyncLoss,          Check::kSyncByteError,       Check::kPatError,
    Check::kContinuityCountError, Check::kPmtError,           Check::kPidError,
    Check::kTransportError,      Check::kCrcError,            Check::kPcrRepetitionError,
    Check::kPcrDiscontinuityError, Check::kPcrAccuracyError,  Check::kPtsError,
    Check::kCatError};

}  // namespace dvb::analysis
