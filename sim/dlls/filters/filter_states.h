#pragma once
// The state of one filter and its changes. With SIM_FAULT_SLOW_TO_LEAVE_RUN on, a change out
// of Running is reported as intermediate and only applied SIM_SLOW_CHANGE_MS later on a
// worker thread, which holds a reference on the filter meanwhile: the filter goes on
// streaming until then, as a device that drains its hardware queue first. With
// SIM_FAULT_STUCK_LEAVING_RUN the change takes SIM_STUCK_CHANGE_MS, longer than a close waits;
// with SIM_FAULT_HELD_IN_RUN it lasts until the test lifts that fault.
#include <windows.h>
#include <dshow.h>

#include "common/win32/critical_section.h"

namespace sim::filters {

class FilterStates {
 public:
  // apply(context, state) brings the filter's streaming into a state. It is called without
  // the lock, by the caller of Change or by the worker, never by both at once.
  using Apply = void (*)(void* context, FILTER_STATE state);
  FilterStates(IUnknown* owner, Apply apply, void* context);
  ~FilterStates();
  FilterStates(const FilterStates&) = delete;
  FilterStates& operator=(const FilterStates&) = delete;

  // S_OK when the change is done, S_FALSE while it lingers.
  HRESULT Change(FILTER_STATE next);
  // The state asked for last; VFW_S_STATE_INTERMEDIATE while a change still lingers after
  // waiting up to `ms` for it.
  HRESULT Get(DWORD ms, FILTER_STATE* state);
  // True once the streaming really is in Stopped.
  bool Settled();

 private:
  static DWORD WINAPI Linger(void* self);
  // With the lock held: starts the worker that applies the change late; false if none started.
  bool StartLingering();
  // Without the lock: brings the streaming into `state` and records it as applied.
  void ApplyNow(FILTER_STATE state);
  // For the worker: the target still to apply, or false (and settled) once none is left.
  bool NextLingering(FILTER_STATE* wanted);

  common::win32::CriticalSection lock_;
  IUnknown* owner_;
  Apply apply_;
  void* context_;
  FILTER_STATE target_ = State_Stopped;
  FILTER_STATE applied_ = State_Stopped;
  bool lingering_ = false;
  HANDLE settled_;  // set while no change lingers
};

}  // namespace sim::filters
