#include "grabber_filter.h"

#include <wchar.h>

#include "pin_enumerator.h"
#include "sim_card.h"

namespace simfilters {

HRESULT GrabberFilter::Create(REFIID iid, void** out) {
  GrabberFilter* filter = new GrabberFilter();
  HRESULT hr = filter->QueryInterface(iid, out);
  filter->Release();
  return hr;
}

GrabberFilter::GrabberFilter() : input_(new GrabberPin(this)), states_(static_cast<IBaseFilter*>(this), &ApplyState, this) {}

GrabberFilter::~GrabberFilter() { delete input_; }

STDMETHODIMP GrabberFilter::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IMediaFilter) ||
      IsEqualIID(iid, IID_IBaseFilter)) {
    *out = static_cast<IBaseFilter*>(this);
  } else if (IsEqualIID(iid, kTestFilterInterface) && !(SimFilters_Faults() & SIM_FAULT_GRABBER_NO_CONTROL)) {
    *out = static_cast<ITestFilter*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) GrabberFilter::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) GrabberFilter::Release() {
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP GrabberFilter::GetClassID(CLSID* id) {
  if (!id) return E_POINTER;
  *id = kGrabberClass;
  return S_OK;
}

void GrabberFilter::ApplyState(void* self, FILTER_STATE state) {
  static_cast<GrabberFilter*>(self)->input_->SetAccepting(state != State_Stopped);
}

STDMETHODIMP GrabberFilter::Stop() { return states_.Change(State_Stopped); }
STDMETHODIMP GrabberFilter::Pause() { return states_.Change(State_Paused); }
STDMETHODIMP GrabberFilter::Run(REFERENCE_TIME) { return states_.Change(State_Running); }
STDMETHODIMP GrabberFilter::GetState(DWORD ms, FILTER_STATE* state) { return states_.Get(ms, state); }

bool GrabberFilter::Stopped() {
  FILTER_STATE state;
  states_.Get(0, &state);
  return state == State_Stopped;
}

bool GrabberFilter::Settled() { return states_.Settled(); }

STDMETHODIMP GrabberFilter::SetSyncSource(IReferenceClock* clock) { return membership_.SetSyncSource(clock); }

STDMETHODIMP GrabberFilter::GetSyncSource(IReferenceClock** clock) { return membership_.GetSyncSource(clock); }

STDMETHODIMP GrabberFilter::EnumPins(IEnumPins** out) {
  if (!out) return E_POINTER;
  IPin* pins[1] = {input_};
  *out = new PinEnumerator(pins, (SimFilters_Faults() & SIM_FAULT_GRABBER_NO_INPUT) ? 0 : 1);
  return S_OK;
}

STDMETHODIMP GrabberFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (!id || !pin) return E_POINTER;
  *pin = nullptr;
  if (wcscmp(id, L"Input") != 0) return VFW_E_NOT_FOUND;
  *pin = input_;
  input_->AddRef();
  return S_OK;
}

STDMETHODIMP GrabberFilter::QueryFilterInfo(FILTER_INFO* info) { return membership_.QueryFilterInfo(info); }

STDMETHODIMP GrabberFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  if (graph && (SimFilters_Faults() & SIM_FAULT_GRABBER_REFUSES_GRAPH)) return E_FAIL;
  return membership_.JoinFilterGraph(graph, name);
}

STDMETHODIMP GrabberFilter::SetCallback(GrabberCallback callback) {
  callback_ = callback;
  return S_OK;
}

}  // namespace simfilters
