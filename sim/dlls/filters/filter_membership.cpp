#include "filter_membership.h"

#include <wchar.h>

namespace simfilters {

FilterMembership::~FilterMembership() {
  if (clock_) clock_->Release();
  DeleteCriticalSection(&lock_);
}

HRESULT FilterMembership::SetSyncSource(IReferenceClock* clock) {
  EnterCriticalSection(&lock_);
  if (clock) clock->AddRef();
  if (clock_) clock_->Release();
  clock_ = clock;
  LeaveCriticalSection(&lock_);
  return S_OK;
}

HRESULT FilterMembership::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  EnterCriticalSection(&lock_);
  *clock = clock_;
  if (clock_) clock_->AddRef();
  LeaveCriticalSection(&lock_);
  return S_OK;
}

HRESULT FilterMembership::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  EnterCriticalSection(&lock_);
  wcscpy(info->achName, name_);
  info->pGraph = graph_;
  if (graph_) graph_->AddRef();
  LeaveCriticalSection(&lock_);
  return S_OK;
}

HRESULT FilterMembership::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  EnterCriticalSection(&lock_);
  graph_ = graph;
  name_[0] = 0;
  if (name) wcsncat(name_, name, MAX_FILTER_NAME - 1);
  LeaveCriticalSection(&lock_);
  return S_OK;
}

}  // namespace simfilters
