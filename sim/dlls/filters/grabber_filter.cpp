/*
 * Wires a one-pin sink filter together: state changes and the callback are passed on to the input
 * pin, which does the work on samples. Fault flags are read on each request, so the pin or the
 * control interface can vanish from later requests while the filter lives.
 */
#include "grabber_filter.h"

#include "sim/dlls/card/sim_card.h"

namespace sim::filters {
namespace {

// A null answer makes QueryTable return E_NOINTERFACE.
IUnknown* ReachControl(GrabberFilter* filter) {
  if (SimFilters_Faults() & SIM_FAULT_GRABBER_NO_CONTROL) return nullptr;
  return static_cast<ITestFilter*>(filter);
}

// IUnknown is reached through IBaseFilter only, because COM requires one identity pointer per
// object although the filter has two interface bases.
const InterfaceEntry<GrabberFilter> kRows[] = {
    {&IID_IUnknown, &Reach<IBaseFilter>},
    {&IID_IPersist, &Reach<IBaseFilter>},
    {&IID_IMediaFilter, &Reach<IBaseFilter>},
    {&IID_IBaseFilter, &Reach<IBaseFilter>},
    {&kTestFilterInterface, &ReachControl},
};

}  // namespace

const InterfaceTable<GrabberFilter> GrabberFilter::kInterfaces{kRows};

HRESULT GrabberFilter::Create(REFIID iid, void** out) { return HandOut(new GrabberFilter(), iid, out); }

GrabberFilter::GrabberFilter() : ComObject(kGrabberClass, SIM_FAULT_GRABBER_REFUSES_GRAPH), input_(this) {}

BasePin* GrabberFilter::Pin(ULONG index) {
  if (SimFilters_Faults() & SIM_FAULT_GRABBER_NO_INPUT) return nullptr;
  return index == 0 ? &input_ : nullptr;
}

// Samples are accepted in Paused as well as in Running.
void GrabberFilter::ApplyState(FILTER_STATE state) { input_.SetAccepting(state != State_Stopped); }

STDMETHODIMP GrabberFilter::SetCallback(GrabberCallback callback) {
  input_.SetCallback(callback);
  return S_OK;
}

}  // namespace sim::filters
