#include "grabber_pin.h"

#include "base_filter.h"
#include "media_type.h"
#include "media_type_enumerator.h"
#include "sim_card.h"

namespace simfilters {

namespace {

const InterfaceEntry<GrabberPin> kRows[] = {
    {&IID_IUnknown, &Reach<IPin>},
    {&IID_IPin, &Reach<IPin>},
    {&IID_IMemInputPin, &Reach<IMemInputPin>},
};

}  // namespace

const InterfaceTable<GrabberPin> GrabberPin::kInterfaces{kRows};

GrabberPin::GrabberPin(BaseFilter* filter) : PinObject(filter, L"Input", PINDIR_INPUT) {}

GrabberPin::~GrabberPin() {
  if (allocator_) allocator_->Release();
  if (connector_) connector_->Release();
}

STDMETHODIMP GrabberPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
  if (!connector || !type) return E_POINTER;
  Lock hold(lock_);
  if (connector_) return VFW_E_ALREADY_CONNECTED;
  if (!filter_->Stopped()) return VFW_E_NOT_STOPPED;
  if ((SimFilters_Faults() & SIM_FAULT_PINS_REFUSE) || !AcceptsType(type) || IsEqualGUID(type->majortype, GUID_NULL))
    return VFW_E_TYPE_NOT_ACCEPTED;
  connector_ = connector;
  connector_->AddRef();
  CopyBareType(&type_, *type);
  return S_OK;
}

STDMETHODIMP GrabberPin::Disconnect() {
  Lock hold(lock_);
  if (!filter_->Settled()) return VFW_E_NOT_STOPPED;
  if (!connector_) return S_FALSE;
  connector_->Release();
  connector_ = nullptr;
  if (allocator_) allocator_->Release();
  allocator_ = nullptr;
  return S_OK;
}

STDMETHODIMP GrabberPin::ConnectedTo(IPin** peer) {
  if (!peer) return E_POINTER;
  Lock hold(lock_);
  *peer = connector_;
  if (!connector_) return VFW_E_NOT_CONNECTED;
  connector_->AddRef();
  return S_OK;
}

STDMETHODIMP GrabberPin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  Lock hold(lock_);
  return connector_ ? CopyBareType(type, type_) : VFW_E_NOT_CONNECTED;
}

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
  Lock hold(lock_);
  allocator->AddRef();
  if (allocator_) allocator_->Release();
  allocator_ = allocator;
  return S_OK;
}

STDMETHODIMP GrabberPin::Receive(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  Lock hold(receive_);
  if (!accepting_) return VFW_E_WRONG_STATE;
  BYTE* data = nullptr;
  HRESULT hr = sample->GetPointer(&data);
  if (FAILED(hr)) return hr;
  SimFilters_SampleGrabbed();
  GrabberCallback callback = callback_;
  if (callback) callback(data, sample->GetActualDataLength());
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
  Lock hold(receive_);
  accepting_ = accepting;
}

}  // namespace simfilters
