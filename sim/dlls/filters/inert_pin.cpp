#include "inert_pin.h"

#include <wchar.h>

#include "pin_id.h"

namespace simfilters {

STDMETHODIMP InertPin::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPin)) {
    *out = static_cast<IPin*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP InertPin::ConnectedTo(IPin** peer) {
  if (!peer) return E_POINTER;
  *peer = nullptr;
  return VFW_E_NOT_CONNECTED;
}

STDMETHODIMP InertPin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = owner_;
  owner_->AddRef();
  info->dir = PINDIR_INPUT;
  wcscpy(info->achName, L"Control");
  return S_OK;
}

STDMETHODIMP InertPin::QueryDirection(PIN_DIRECTION* direction) {
  if (!direction) return E_POINTER;
  *direction = PINDIR_INPUT;
  return S_OK;
}

STDMETHODIMP InertPin::QueryId(LPWSTR* id) { return CopyPinId(L"Control", id); }

}  // namespace simfilters
