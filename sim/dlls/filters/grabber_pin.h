#pragma once
// The grabber's input pin: takes the transport stream and hands each media sample that
// reaches it to the callback registered through the filter's ITestFilter, on the streaming
// thread that delivers it.
#include <windows.h>
#include <dshow.h>

#include <atomic>

#include "base_pin.h"
#include "common/win32/critical_section.h"
#include "filter_ids.h"

namespace sim::filters {

class GrabberPin final : public PinObject<GrabberPin, IMemInputPin> {
 public:
  static const InterfaceTable<GrabberPin> kInterfaces;
  explicit GrabberPin(BaseFilter* filter);
  ~GrabberPin();

  STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
  STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** out) override;

  STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
  STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP ReceiveMultiple(IMediaSample** samples, long count, long* done) override;
  STDMETHODIMP ReceiveCanBlock() override { return S_OK; }

  // Brings delivery in line with the filter's state; on the way to Stopped it waits for a
  // sample being handed on, so that no callback runs once the grabber has stopped.
  void SetAccepting(bool accepting);
  void SetCallback(GrabberCallback callback) { callback_ = callback; }

 private:
  void DropConnection() override;

  common::win32::CriticalSection receive_;  // held while a sample is handed on
  bool accepting_ = false;
  std::atomic<GrabberCallback> callback_{nullptr};
  IMemAllocator* allocator_ = nullptr;
};

}  // namespace sim::filters
