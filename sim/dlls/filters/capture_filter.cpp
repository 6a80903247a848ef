#include "capture_filter.h"

#include <wchar.h>

#include "filter_ids.h"
#include "pin_enumerator.h"
#include "sim_card.h"

namespace simfilters {

HRESULT CaptureFilter::Create(uint32_t device, REFIID iid, void** out) {
  if (SimFilters_Faults() & SIM_FAULT_CAPTURE_CANNOT_BIND) return E_FAIL;
  CaptureFilter* filter = new CaptureFilter(device);
  HRESULT hr = filter->QueryInterface(iid, out);
  filter->Release();
  return hr;
}

CaptureFilter::CaptureFilter(uint32_t device)
    : device_(device), states_(static_cast<IBaseFilter*>(this), &ApplyState, this) {
  if (SimFilters_Faults() & SIM_FAULT_CAPTURE_PINS_CONNECTED) control_ = new InertPin(this);
  output_ = new CapturePin(this, control_);
  SimFilters_CaptureMade(device);
}

CaptureFilter::~CaptureFilter() {
  delete output_;
  delete control_;
}

STDMETHODIMP CaptureFilter::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IMediaFilter) ||
      IsEqualIID(iid, IID_IBaseFilter)) {
    *out = static_cast<IBaseFilter*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CaptureFilter::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) CaptureFilter::Release() {
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CaptureFilter::GetClassID(CLSID* id) {
  if (!id) return E_POINTER;
  *id = device_ == SIM_CAPTURE_CARD ? kCardCaptureClass : kOtherCaptureClass;
  return S_OK;
}

void CaptureFilter::ApplyState(void* self, FILTER_STATE state) {
  CapturePin* pin = static_cast<CaptureFilter*>(self)->output_;
  if (state == State_Stopped) {
    pin->StopStreaming();
    return;
  }
  pin->StartStreaming();
  pin->SetPushing(state == State_Running);
}

STDMETHODIMP CaptureFilter::Stop() { return states_.Change(State_Stopped); }
STDMETHODIMP CaptureFilter::Pause() { return states_.Change(State_Paused); }
STDMETHODIMP CaptureFilter::Run(REFERENCE_TIME) { return states_.Change(State_Running); }

STDMETHODIMP CaptureFilter::GetState(DWORD ms, FILTER_STATE* state) {
  HRESULT hr = states_.Get(ms, state);
  // A live source has nothing to cue while paused.
  if (hr == S_OK && *state == State_Paused) return VFW_S_CANT_CUE;
  return hr;
}

bool CaptureFilter::Stopped() {
  FILTER_STATE state;
  states_.Get(0, &state);
  return state == State_Stopped;
}

bool CaptureFilter::Settled() { return states_.Settled(); }

STDMETHODIMP CaptureFilter::SetSyncSource(IReferenceClock* clock) { return membership_.SetSyncSource(clock); }

STDMETHODIMP CaptureFilter::GetSyncSource(IReferenceClock** clock) { return membership_.GetSyncSource(clock); }

STDMETHODIMP CaptureFilter::EnumPins(IEnumPins** out) {
  if (!out) return E_POINTER;
  IPin* pins[2];
  ULONG count = 0;
  if (control_) pins[count++] = control_;
  pins[count++] = output_;
  *out = new PinEnumerator(pins, count);
  return S_OK;
}

STDMETHODIMP CaptureFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (!id || !pin) return E_POINTER;
  *pin = nullptr;
  if (wcscmp(id, L"Capture") == 0) *pin = output_;
  if (control_ && wcscmp(id, L"Control") == 0) *pin = control_;
  if (!*pin) return VFW_E_NOT_FOUND;
  (*pin)->AddRef();
  return S_OK;
}

STDMETHODIMP CaptureFilter::QueryFilterInfo(FILTER_INFO* info) { return membership_.QueryFilterInfo(info); }

STDMETHODIMP CaptureFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  if (graph && (SimFilters_Faults() & SIM_FAULT_CAPTURE_REFUSES_GRAPH)) return E_FAIL;
  return membership_.JoinFilterGraph(graph, name);
}

}  // namespace simfilters
