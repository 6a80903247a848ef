#include "filter_states.h"

#include "sim_card.h"

namespace simfilters {

FilterStates::FilterStates(IUnknown* owner, Apply apply, void* context)
    : owner_(owner), apply_(apply), context_(context), settled_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
  InitializeCriticalSection(&lock_);
}

FilterStates::~FilterStates() {
  CloseHandle(settled_);
  DeleteCriticalSection(&lock_);
}

HRESULT FilterStates::Change(FILTER_STATE next) {
  EnterCriticalSection(&lock_);
  FILTER_STATE was = target_;
  target_ = next;
  if (lingering_) {
    LeaveCriticalSection(&lock_);
    return S_FALSE;  // the worker applies the latest target when its delay is over
  }
  if (was == State_Running && next != State_Running &&
      (SimFilters_Faults() & (SIM_FAULT_SLOW_TO_LEAVE_RUN | SIM_FAULT_STUCK_LEAVING_RUN | SIM_FAULT_HELD_IN_RUN))) {
    owner_->AddRef();  // the worker's own reference
    HANDLE worker = CreateThread(nullptr, 0, &Linger, this, 0, nullptr);
    if (worker) {
      lingering_ = true;
      ResetEvent(settled_);
      CloseHandle(worker);
      LeaveCriticalSection(&lock_);
      return S_FALSE;
    }
    owner_->Release();
  }
  LeaveCriticalSection(&lock_);
  apply_(context_, next);
  EnterCriticalSection(&lock_);
  applied_ = next;
  LeaveCriticalSection(&lock_);
  return S_OK;
}

DWORD WINAPI FilterStates::Linger(void* self) {
  FilterStates* states = static_cast<FilterStates*>(self);
  IUnknown* owner = states->owner_;
  Sleep(SimFilters_Faults() & SIM_FAULT_STUCK_LEAVING_RUN ? SIM_STUCK_CHANGE_MS : SIM_SLOW_CHANGE_MS);
  while (SimFilters_Faults() & SIM_FAULT_HELD_IN_RUN) Sleep(10);
  for (;;) {
    EnterCriticalSection(&states->lock_);
    FILTER_STATE wanted = states->target_;
    if (wanted == states->applied_) {
      states->lingering_ = false;
      SetEvent(states->settled_);
      LeaveCriticalSection(&states->lock_);
      break;
    }
    LeaveCriticalSection(&states->lock_);
    states->apply_(states->context_, wanted);
    EnterCriticalSection(&states->lock_);
    states->applied_ = wanted;
    LeaveCriticalSection(&states->lock_);
  }
  owner->Release();  // may destroy the filter, and this record with it
  return 0;
}

HRESULT FilterStates::Get(DWORD ms, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  WaitForSingleObject(settled_, ms);
  EnterCriticalSection(&lock_);
  *state = target_;
  HRESULT hr = lingering_ ? VFW_S_STATE_INTERMEDIATE : S_OK;
  LeaveCriticalSection(&lock_);
  return hr;
}

bool FilterStates::Settled() {
  EnterCriticalSection(&lock_);
  bool stopped = !lingering_ && applied_ == State_Stopped;
  LeaveCriticalSection(&lock_);
  return stopped;
}

}  // namespace simfilters
