#pragma once
// What every filter of the server keeps of the graph it belongs to: the graph (not
// referenced: the graph holds the filter), its name there and the clock it was given.
#include <windows.h>
#include <dshow.h>

#include "critical_section.h"

namespace simfilters {

class FilterMembership {
 public:
  FilterMembership() = default;
  ~FilterMembership();
  FilterMembership(const FilterMembership&) = delete;
  FilterMembership& operator=(const FilterMembership&) = delete;

  HRESULT SetSyncSource(IReferenceClock* clock);
  HRESULT GetSyncSource(IReferenceClock** clock);
  HRESULT QueryFilterInfo(FILTER_INFO* info);
  HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name);

 private:
  CriticalSection lock_;
  IFilterGraph* graph_ = nullptr;
  WCHAR name_[MAX_FILTER_NAME] = {};
  IReferenceClock* clock_ = nullptr;  // one reference held
};

}  // namespace simfilters
