/*
 * Copies the caller's pin array and holds one reference per entry until destruction, so the array
 * itself need not outlive construction.
 */
#include "pin_enumerator.h"

namespace sim::filters {

const InterfaceTable<PinEnumerator> PinEnumerator::kInterfaces =
    OneInterface<PinEnumerator, IEnumPins, IID_IEnumPins>::kTable;

PinEnumerator::PinEnumerator(IPin* const* pins, ULONG count, ULONG position) : Enumerator(count, position) {
  // The count must not exceed kMaxPins, the size of pins_.
  for (ULONG i = 0; i < count_; ++i) {
    pins_[i] = pins[i];
    pins_[i]->AddRef();
  }
}

PinEnumerator::~PinEnumerator() {
  for (ULONG i = 0; i < count_; ++i) pins_[i]->Release();
}

HRESULT PinEnumerator::Hand(ULONG index, IPin** pin) {
  *pin = pins_[index];
  (*pin)->AddRef();
  return S_OK;
}

// The clone takes its own references, so either enumerator may go first.
STDMETHODIMP PinEnumerator::Clone(IEnumPins** out) {
  if (!out) return E_POINTER;
  *out = new PinEnumerator(pins_, count_, position_);
  return S_OK;
}

}  // namespace sim::filters
