#include "grabber_pin.h"

#include "grabber_filter.h"
#include "media_type.h"
#include "media_type_enumerator.h"
#include "pin_id.h"
#include "sim_card.h"

namespace simfilters {

GrabberPin::GrabberPin(GrabberFilter* owner) : owner_(owner) {
  InitializeCriticalSection(&lock_);
  InitializeCriticalSection(&receive_);
}

GrabberPin::~GrabberPin() {
  if (allocator_) allocator_->Release();
  if (connector_) connector_->Release();
  DeleteCriticalSection(&receive_);
  DeleteCriticalSection(&lock_);
}

STDMETHODIMP GrabberPin::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPin)) {
    *out = static_cast<IPin*>(this);
  } else if (IsEqualIID(iid, IID_IMemInputPin)) {
    *out = static_cast<IMemInputPin*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) GrabberPin::AddRef() { return owner_->AddRef(); }
STDMETHODIMP_(ULONG) GrabberPin::Release() { return owner_->Release(); }

STDMETHODIMP GrabberPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
  if (!connector || !type) return E_POINTER;
  EnterCriticalSection(&lock_);
  HRESULT hr = S_OK;
  if (connector_) {
    hr = VFW_E_ALREADY_CONNECTED;
  } else if (!owner_->Stopped()) {
    hr = VFW_E_NOT_STOPPED;
  } else if ((SimFilters_Faults() & SIM_FAULT_PINS_REFUSE) || !AcceptsType(type) ||
             IsEqualGUID(type->majortype, GUID_NULL)) {
    hr = VFW_E_TYPE_NOT_ACCEPTED;
  } else {
    connector_ = connector;
    connector_->AddRef();
    CopyBareType(&type_, *type);
  }
  LeaveCriticalSection(&lock_);
  return hr;
}

STDMETHODIMP GrabberPin::Disconnect() {
  EnterCriticalSection(&lock_);
  HRESULT hr = S_OK;
  if (!owner_->Settled()) {
    hr = VFW_E_NOT_STOPPED;
  } else if (!connector_) {
    hr = S_FALSE;
  } else {
    connector_->Release();
    connector_ = nullptr;
    if (allocator_) allocator_->Release();
    allocator_ = nullptr;
  }
  LeaveCriticalSection(&lock_);
  return hr;
}

STDMETHODIMP GrabberPin::ConnectedTo(IPin** peer) {
  if (!peer) return E_POINTER;
  EnterCriticalSection(&lock_);
  *peer = connector_;
  if (connector_) connector_->AddRef();
  LeaveCriticalSection(&lock_);
  return *peer ? S_OK : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP GrabberPin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  EnterCriticalSection(&lock_);
  HRESULT hr = connector_ ? CopyBareType(type, type_) : VFW_E_NOT_CONNECTED;
  LeaveCriticalSection(&lock_);
  return hr;
}

STDMETHODIMP GrabberPin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = owner_;
  owner_->AddRef();
  info->dir = PINDIR_INPUT;
  wcscpy(info->achName, L"Input");
  return S_OK;
}

STDMETHODIMP GrabberPin::QueryDirection(PIN_DIRECTION* direction) {
  if (!direction) return E_POINTER;
  *direction = PINDIR_INPUT;
  return S_OK;
}

STDMETHODIMP GrabberPin::QueryId(LPWSTR* id) { return CopyPinId(L"Input", id); }

STDMETHODIMP GrabberPin::QueryAccept(const AM_MEDIA_TYPE* type) {
  return type && AcceptsType(type) && !IsEqualGUID(type->majortype, GUID_NULL) ? S_OK : S_FALSE;
}

STDMETHODIMP GrabberPin::EnumMediaTypes(IEnumMediaTypes** out) {
  if (!out) return E_POINTER;
  *out = new MediaTypeEnumerator();
  return S_OK;
}

STDMETHODIMP GrabberPin::GetAllocator(IMemAllocator** allocator) {
  if (!allocator) return E_POINTER;
  *allocator = nullptr;
  return VFW_E_NO_ALLOCATOR;  // the source brings its own
}

STDMETHODIMP GrabberPin::NotifyAllocator(IMemAllocator* allocator, BOOL) {
  if (!allocator) return E_POINTER;
  EnterCriticalSection(&lock_);
  allocator->AddRef();
  if (allocator_) allocator_->Release();
  allocator_ = allocator;
  LeaveCriticalSection(&lock_);
  return S_OK;
}

STDMETHODIMP GrabberPin::Receive(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  EnterCriticalSection(&receive_);
  if (!accepting_) {
    LeaveCriticalSection(&receive_);
    return VFW_E_WRONG_STATE;
  }
  BYTE* data = nullptr;
  HRESULT hr = sample->GetPointer(&data);
  if (SUCCEEDED(hr)) {
    SimFilters_SampleGrabbed();
    GrabberCallback callback = owner_->Callback();
    if (callback) callback(data, sample->GetActualDataLength());
  }
  LeaveCriticalSection(&receive_);
  return hr;
}

STDMETHODIMP GrabberPin::ReceiveMultiple(IMediaSample** samples, long count, long* done) {
  if (!samples || !done) return E_POINTER;
  HRESULT hr = S_OK;
  for (*done = 0; *done < count; ++*done) {
    hr = Receive(samples[*done]);
    if (hr != S_OK) break;
  }
  return hr;
}

void GrabberPin::SetAccepting(bool accepting) {
  EnterCriticalSection(&receive_);
  accepting_ = accepting;
  LeaveCriticalSection(&receive_);
}

}  // namespace simfilters
