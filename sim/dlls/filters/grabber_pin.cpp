/*
 * Takes media samples from a connected source and passes their bytes to a registered callback.
 * ReceiveConnection records the peer and type, and NotifyAllocator then stores the source's
 * allocator. lock_ guards that connection, while receive_ covers delivery and the accepting flag,
 * so a long callback does not block connection calls.
 */
#include "grabber_pin.h"

#include "base_filter.h"
#include "media_type.h"
#include "media_type_enumerator.h"
#include "sim/dlls/card/sim_card.h"

namespace sim::filters {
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
}

STDMETHODIMP GrabberPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
  if (!connector || !type) return E_POINTER;
  common::win32::SectionHold hold(lock_);
  if (peer_) return VFW_E_ALREADY_CONNECTED;
  if (!filter_->Stopped()) return VFW_E_NOT_STOPPED;
  // A GUID_NULL major type is refused even if AcceptsType takes it, as a connection needs a
  // definite type.
  if ((SimFilters_Faults() & SIM_FAULT_PINS_REFUSE) || !AcceptsType(type) || IsEqualGUID(type->majortype, GUID_NULL))
    return VFW_E_TYPE_NOT_ACCEPTED;
  peer_ = connector;
  peer_->AddRef();
  CopyBareType(&type_, *type);
  return S_OK;
}

void GrabberPin::DropConnection() {
  // May be null: a source can disconnect after ReceiveConnection but before NotifyAllocator, as
  // CapturePin::Connect does when negotiation fails.
  if (allocator_) allocator_->Release();
  allocator_ = nullptr;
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
  common::win32::SectionHold hold(lock_);
  Reassign(allocator_, allocator);
  return S_OK;
}

STDMETHODIMP GrabberPin::Receive(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  // Held through the callback, so samples are delivered one at a time.
  common::win32::SectionHold hold(receive_);
  if (!accepting_) return VFW_E_WRONG_STATE;
  BYTE* data = nullptr;
  HRESULT hr = sample->GetPointer(&data);
  if (FAILED(hr)) return hr;
  SimFilters_SampleGrabbed();
  // Read once, so the null test and the call use the same pointer.
  GrabberCallback callback = callback_;
  if (callback) callback(data, sample->GetActualDataLength());
  return hr;
}

STDMETHODIMP GrabberPin::ReceiveMultiple(IMediaSample** samples, long count, long* done) {
  if (!samples || !done) return E_POINTER;
  HRESULT hr = S_OK;
  // *done counts the samples taken: if the second of three is refused, it ends at 1 and that
  // sample's result is returned. A count of 0 gives S_OK.
  for (*done = 0; *done < count; ++*done) {
    hr = Receive(samples[*done]);
    if (hr != S_OK) break;
  }
  return hr;
}

void GrabberPin::SetAccepting(bool accepting) {
  // Waits for a Receive in progress on another thread, so once this returns after a stop, no
  // callback is still running there.
  common::win32::SectionHold hold(receive_);
  accepting_ = accepting;
}

}  // namespace sim::filters
