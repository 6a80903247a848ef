#pragma once
// The capture filter's output pin. It negotiates the allocator when it connects and, while
// the filter streams, pushes media samples from a thread of its own into the peer's
// IMemInputPin, filled from the simulated card's stream.
#include <windows.h>
#include <dshow.h>

#include <atomic>

#include "base_pin.h"

namespace sim::filters {

class CapturePin final : public PinObject<CapturePin> {
 public:
  static const InterfaceTable<CapturePin> kInterfaces;
  // fakePeer, when given, is what ConnectedTo reports: the pin then counts as connected already.
  CapturePin(BaseFilter* filter, IPin* fakePeer);
  ~CapturePin();

  STDMETHODIMP Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
  STDMETHODIMP ConnectedTo(IPin** peer) override;
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** out) override;

  // Streaming, driven by the filter's state changes.
  void StartStreaming();          // commits the allocator and starts the thread (paused)
  void SetPushing(bool pushing);  // samples go out only while pushing
  void StopStreaming();           // decommits, which ends the thread, and waits for it

 private:
  static DWORD WINAPI Stream(void* self);
  bool Fill(IMediaSample* sample);
  HRESULT NegotiateAllocator(IMemInputPin* input, IMemAllocator** out);
  void DropConnection() override;

  IPin* const fakePeer_;
  IMemInputPin* input_ = nullptr;
  IMemAllocator* allocator_ = nullptr;
  HANDLE thread_ = nullptr;
  HANDLE go_;  // set while pushing or quitting
  std::atomic<bool> pushing_{false};
  std::atomic<bool> quit_{false};
};

}  // namespace sim::filters
