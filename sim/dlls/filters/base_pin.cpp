/*
 * Answers the IPin calls about an existing connection and the pin's identity. A null peer_ means
 * unconnected; lock_ guards it together with type_, and a connected pin holds one reference on its
 * peer.
 */
#include "base_pin.h"

#include <wchar.h>

#include "base_filter.h"
#include "media_type.h"
#include "pin_id.h"

namespace sim::filters {

BasePin::~BasePin() {
  if (peer_) peer_->Release();
}

STDMETHODIMP BasePin::Disconnect() {
  common::win32::SectionHold hold(lock_);
  // Settled() rather than Stopped(): a filter still finishing its stop must keep its connection.
  if (!filter_->Settled()) return VFW_E_NOT_STOPPED;
  if (!peer_) return S_FALSE;
  // Runs while peer_ is still set and referenced.
  DropConnection();
  peer_->Release();
  peer_ = nullptr;
  return S_OK;
}

STDMETHODIMP BasePin::ConnectedTo(IPin** peer) {
  if (!peer) return E_POINTER;
  common::win32::SectionHold hold(lock_);
  *peer = peer_;
  // The caller's pointer is already null here, as an unconnected pin must report.
  if (!peer_) return VFW_E_NOT_CONNECTED;
  peer_->AddRef();
  return S_OK;
}

STDMETHODIMP BasePin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  common::win32::SectionHold hold(lock_);
  if (!peer_) return VFW_E_NOT_CONNECTED;
  return CopyBareType(type, type_);
}

ULONG BasePin::AddFilterReference() { return filter_->AddRef(); }
ULONG BasePin::ReleaseFilterReference() { return filter_->Release(); }

STDMETHODIMP BasePin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = filter_;
  // The caller owns this reference and must release pFilter.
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

}  // namespace sim::filters
