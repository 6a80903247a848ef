#pragma once
// The stream grabber: one input pin, and ITestFilter to register the callback that every
// media sample is handed to.
#include <windows.h>
#include <dshow.h>

#include <atomic>

#include "filter_ids.h"
#include "filter_membership.h"
#include "filter_states.h"
#include "grabber_pin.h"
#include "live_count.h"

namespace simfilters {

class GrabberFilter final : public IBaseFilter, public ITestFilter {
 public:
  static HRESULT Create(REFIID iid, void** out);

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetClassID(CLSID* id) override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD ms, FILTER_STATE* state) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
  STDMETHODIMP EnumPins(IEnumPins** out) override;
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

  STDMETHODIMP SetCallback(GrabberCallback callback) override;

  GrabberCallback Callback() const { return callback_; }
  bool Stopped();  // asked to stop (or never started)
  bool Settled();  // and really stopped

 private:
  GrabberFilter();
  ~GrabberFilter();
  static void ApplyState(void* self, FILTER_STATE state);

  LiveCount live_;
  LONG refs_ = 1;
  FilterMembership membership_;
  std::atomic<GrabberCallback> callback_{nullptr};
  GrabberPin* input_;
  FilterStates states_;
};

}  // namespace simfilters
