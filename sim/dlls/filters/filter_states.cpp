/*
 * Tracks the state asked for (target_) and the state the streaming has reached (applied_). Change
 * normally applies the new state on the caller's thread; under certain faults a change out of
 * Running goes to a worker that applies it after a delay. While lingering_ is set the worker alone
 * applies states, and settled_ is unset so that Get can wait.
 */
#include "filter_states.h"

#include "sim/dlls/card/sim_card.h"

namespace sim::filters {

FilterStates::FilterStates(IUnknown* owner, Apply apply, void* context)
    : owner_(owner), apply_(apply), context_(context), settled_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

FilterStates::~FilterStates() { CloseHandle(settled_); }

HRESULT FilterStates::Change(FILTER_STATE next) {
  {
    common::win32::SectionHold hold(lock_);
    FILTER_STATE was = target_;
    target_ = next;
    if (lingering_) return S_FALSE;  // the worker applies the latest target when its delay is over
    if (was == State_Running && next != State_Running &&
        (SimFilters_Faults() & (SIM_FAULT_SLOW_TO_LEAVE_RUN | SIM_FAULT_STUCK_LEAVING_RUN | SIM_FAULT_HELD_IN_RUN)) &&
        StartLingering())
      return S_FALSE;
  }
  ApplyNow(next);
  return S_OK;
}

bool FilterStates::StartLingering() {
  // Taken before the thread exists, so the filter cannot be destroyed before the worker runs.
  owner_->AddRef();  // the worker's own reference
  HANDLE worker = CreateThread(nullptr, 0, &Linger, this, 0, nullptr);
  if (!worker) {
    owner_->Release();
    return false;
  }
  lingering_ = true;
  ResetEvent(settled_);
  CloseHandle(worker);
  return true;
}

void FilterStates::ApplyNow(FILTER_STATE state) {
  apply_(context_, state);
  common::win32::SectionHold hold(lock_);
  applied_ = state;
}

// Comparing and clearing lingering_ under one lock means that a Change either is picked up by the
// worker or applies its own state. If Running is asked for again during the delay, target_ equals
// applied_ and nothing is applied.
bool FilterStates::NextLingering(FILTER_STATE* wanted) {
  common::win32::SectionHold hold(lock_);
  *wanted = target_;
  if (target_ != applied_) return true;
  lingering_ = false;
  SetEvent(settled_);
  return false;
}

DWORD WINAPI FilterStates::Linger(void* self) {
  FilterStates* states = static_cast<FilterStates*>(self);
  IUnknown* owner = states->owner_;
  Sleep(SimFilters_Faults() & SIM_FAULT_STUCK_LEAVING_RUN ? SIM_STUCK_CHANGE_MS : SIM_SLOW_CHANGE_MS);
  while (SimFilters_Faults() & SIM_FAULT_HELD_IN_RUN) Sleep(10);
  FILTER_STATE wanted;
  while (states->NextLingering(&wanted)) states->ApplyNow(wanted);
  owner->Release();  // may destroy the filter, and this record with it
  return 0;
}

HRESULT FilterStates::Get(DWORD ms, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  // Waits without lock_, which the worker needs in order to settle. A timeout is not an error: the
  // target is still reported, marked as intermediate.
  WaitForSingleObject(settled_, ms);
  common::win32::SectionHold hold(lock_);
  *state = target_;
  return lingering_ ? VFW_S_STATE_INTERMEDIATE : S_OK;
}

bool FilterStates::Settled() {
  common::win32::SectionHold hold(lock_);
  return !lingering_ && applied_ == State_Stopped;
}

}  // namespace sim::filters
