/*
 * Gives a check its priority and its ETR 290 name, both worked out from the enumerator alone, with
 * no state kept.
 */
#include "dvb/analysis/checks.h"

namespace dvb::analysis {

// Rests on the order of the enumerators in Check: kPidError, the last of first priority, gives 1,
// and kTransportError, right after it, gives 2.
int PriorityOf(Check check) { return check <= Check::kPidError ? 1 : 2; }

const char* NameOf(Check check) {
  switch (check) {
    case Check::kTsSyncLoss: return "TS_sync_loss";
    case Check::kSyncByteError: return "Sync_byte_error";
    case Check::kPatError: return "PAT_error";
    case Check::kContinuityCountError: return "Continuity_count_error";
    case Check::kPmtError: return "PMT_error";
    case Check::kPidError: return "PID_error";
    case Check::kTransportError: return "Transport_error";
    case Check::kCrcError: return "CRC_error";
    case Check::kPcrRepetitionError: return "PCR_repetition_error";
    case Check::kPcrDiscontinuityError: return "PCR_discontinuity_indicator_error";
    case Check::kPcrAccuracyError: return "PCR_accuracy_error";
    case Check::kPtsError: return "PTS_error";
    case Check::kCatError: return "CAT_error";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

}  // namespace dvb::analysis
