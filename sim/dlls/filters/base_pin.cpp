#include "base_pin.h"

#include <wchar.h>

#include "base_filter.h"
#include "pin_id.h"

namespace simfilters {

ULONG BasePin::AddFilterReference() { return filter_->AddRef(); }
ULONG BasePin::ReleaseFilterReference() { return filter_->Release(); }

STDMETHODIMP BasePin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = filter_;
  filter_->AddRef();
  info->dir = direction_;
  wcscpy(info->achName, name_);
  return S_OK;
}

STDMETHODIMP BasePin::QueryDirection(PIN_DIRECTION* direction) {
  if (!direction) return E_POINTER;
  *direction = direction_;
  return S_OK;
}

STDMETHODIMP BasePin::QueryId(LPWSTR* id) { return CopyPinId(name_, id); }

}  // namespace simfilters
