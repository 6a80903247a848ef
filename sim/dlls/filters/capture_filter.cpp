/*
 * Maps a live source filter's state onto its streaming pin. ApplyState starts the pin's thread on
 * the way out of Stopped and ends it on the way back, and only Running lets samples go out. Fault
 * flags read in Create and the constructor can make creation fail or add an inert pin.
 */
#include "capture_filter.h"

#include "filter_ids.h"
#include "sim/dlls/card/sim_card.h"

namespace sim::filters {
namespace {

const InterfaceEntry<CaptureFilter> kRows[] = {
    {&IID_IUnknown, &Reach<IBaseFilter>},
    {&IID_IPersist, &Reach<IBaseFilter>},
    {&IID_IMediaFilter, &Reach<IBaseFilter>},
    {&IID_IBaseFilter, &Reach<IBaseFilter>},
};

}  // namespace

const InterfaceTable<CaptureFilter> CaptureFilter::kInterfaces{kRows};

HRESULT CaptureFilter::Create(uint32_t device, REFIID iid, void** out) {
  if (SimFilters_Faults() & SIM_FAULT_CAPTURE_CANNOT_BIND) return E_FAIL;
  return HandOut(new CaptureFilter(device), iid, out);
}

// control_ has to be initialised before output_, which keeps its plain pointer; the member order
// in the class gives that, and also destroys output_ first.
CaptureFilter::CaptureFilter(uint32_t device)
    : ComObject(device == SIM_CAPTURE_CARD ? kCardCaptureClass : kOtherCaptureClass, SIM_FAULT_CAPTURE_REFUSES_GRAPH),
      control_(SimFilters_Faults() & SIM_FAULT_CAPTURE_PINS_CONNECTED ? new InertPin(this) : nullptr),
      output_(this, control_.get()) {
  SimFilters_CaptureMade(device);
}

// With the inert pin, index 0 gives that pin, 1 gives output_ and 2 gives null; without it, 0
// gives output_.
BasePin* CaptureFilter::Pin(ULONG index) {
  if (control_) {
    if (index == 0) return control_.get();
    --index;  // the inert pin comes first
  }
  return index == 0 ? &output_ : nullptr;
}

void CaptureFilter::ApplyState(FILTER_STATE state) {
  if (state == State_Stopped) {
    output_.StopStreaming();
    return;
  }
  // Does nothing when the thread already runs, so Paused to Running only switches pushing on.
  output_.StartStreaming();
  output_.SetPushing(state == State_Running);
}

STDMETHODIMP CaptureFilter::GetState(DWORD ms, FILTER_STATE* state) {
  HRESULT hr = BaseFilter::GetState(ms, state);
  // A live source has nothing to cue while paused.
  if (hr == S_OK && *state == State_Paused) return VFW_S_CANT_CUE;
  return hr;
}

}  // namespace sim::filters
