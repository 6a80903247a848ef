#pragma once
// An input pin that never connects. The capture filter lists it first when its output pins
// are all taken, so a search that ignores pin directions picks it up.
#include <windows.h>
#include <dshow.h>

#include "base_pin.h"

namespace sim::filters {

class InertPin final : public PinObject<InertPin> {
 public:
  static const InterfaceTable<InertPin> kInterfaces;
  explicit InertPin(BaseFilter* filter) : PinObject(filter, L"Control", PINDIR_INPUT) {}

  STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
  STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return VFW_E_TYPE_NOT_ACCEPTED; }
  STDMETHODIMP Disconnect() override { return S_FALSE; }
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE*) override { return VFW_E_NOT_CONNECTED; }
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE*) override { return S_FALSE; }
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
};

}  // namespace sim::filters
