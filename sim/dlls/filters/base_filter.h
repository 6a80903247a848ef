#pragma once
// What both filters of the server share: the class they were made as, their state and its
// changes, the graph they belong to (not referenced: the graph holds the filter), their name
// there and the clock they were given. A filter derives ComObject<Filter, BaseFilter, ...>
// for its reference count and lists its pins through Pin().
#include <windows.h>
#include <dshow.h>

#include <stdint.h>

#include "base_pin.h"
#include "common/win32/critical_section.h"
#include "filter_states.h"
#include "live_count.h"

namespace sim::filters {

class BaseFilter : public IBaseFilter {
 public:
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

 protected:
  // refusesGraph: the fault that makes this filter refuse to join a graph.
  BaseFilter(const CLSID& id, uint32_t refusesGraph);
  ~BaseFilter();

  // The pin at `index` in the order the filter lists them; null past the last.
  virtual BasePin* Pin(ULONG index) = 0;
  // Brings the streaming into `state`, as FilterStates calls it.
  virtual void ApplyState(FILTER_STATE state) = 0;

 private:
  static void Apply(void* self, FILTER_STATE state);

  LiveCount live_;
  const CLSID id_;
  const uint32_t refusesGraph_;
  common::win32::CriticalSection lock_;  // the graph, the name and the clock
  IFilterGraph* graph_ = nullptr;
  WCHAR name_[MAX_FILTER_NAME] = {};
  IReferenceClock* clock_ = nullptr;  // one reference held
  FilterStates states_;
};

}  // namespace sim::filters
