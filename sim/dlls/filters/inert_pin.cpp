#include "inert_pin.h"

namespace simfilters {
namespace {

const InterfaceEntry<InertPin> kRows[] = {
    {&IID_IUnknown, &Reach<IPin>},
    {&IID_IPin, &Reach<IPin>},
};

}  // namespace

const InterfaceTable<InertPin> InertPin::kInterfaces{kRows};

STDMETHODIMP InertPin::ConnectedTo(IPin** peer) {
  if (!peer) return E_POINTER;
  *peer = nullptr;
  return VFW_E_NOT_CONNECTED;
}

}  // namespace simfilters
