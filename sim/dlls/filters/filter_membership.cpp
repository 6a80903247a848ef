/*
 * Stores a filter's graph, name and clock under one lock, and hands out the graph and clock with a
 * new reference that the caller must release.
 */
#include "filter_membership.h"

#include <wchar.h>

namespace simfilters {

FilterMembership::~FilterMembership() {
  if (clock_) clock_->Release();
}

HRESULT FilterMembership::SetSyncSource(IReferenceClock* clock) {
  Lock hold(lock_);
  // AddRef comes before Release so that setting the current clock again cannot drop its last
  // reference.
  if (clock) clock->AddRef();
  if (clock_) clock_->Release();
  clock_ = clock;
  return S_OK;
}

HRESULT FilterMembership::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  Lock hold(lock_);
  *clock = clock_;
  if (clock_) clock_->AddRef();
  return S_OK;
}

HRESULT FilterMembership::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  Lock hold(lock_);
  wcscpy(info->achName, name_);
  info->pGraph = graph_;
  if (graph_) graph_->AddRef();
  return S_OK;
}

HRESULT FilterMembership::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  Lock hold(lock_);
  graph_ = graph;
  name_[0] = 0;
  // Appending to the emptied name always ends it with a null; a longer name is cut to
  // MAX_FILTER_NAME - 1 characters.
  if (name) wcsncat(name_, name, MAX_FILTER_NAME - 1);
  return S_OK;
}

}  // namespace simfilters
