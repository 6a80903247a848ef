#pragma once
// The card's capture filter: a live push source with one output pin.
#include <windows.h>
#include <dshow.h>

#include <stdint.h>

#include "capture_pin.h"
#include "filter_membership.h"
#include "filter_states.h"
#include "inert_pin.h"
#include "live_count.h"

namespace simfilters {

class CaptureFilter final : public IBaseFilter {
 public:
  // device: SIM_CAPTURE_CARD or SIM_CAPTURE_OTHER, the class it was made as.
  static HRESULT Create(uint32_t device, REFIID iid, void** out);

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

  bool Stopped();  // asked to stop (or never started)
  bool Settled();  // and really stopped

 private:
  explicit CaptureFilter(uint32_t device);
  ~CaptureFilter();
  static void ApplyState(void* self, FILTER_STATE state);

  LiveCount live_;
  LONG refs_ = 1;
  uint32_t device_;
  FilterMembership membership_;
  InertPin* control_ = nullptr;  // listed only while the output pins count as connected
  CapturePin* output_;
  FilterStates states_;
};

}  // namespace simfilters
