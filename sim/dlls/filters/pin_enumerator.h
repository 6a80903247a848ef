#pragma once
// IEnumPins over a filter's fixed pin list; holds a reference on every pin it lists.
#include <windows.h>
#include <dshow.h>

#include "enumerator.h"

namespace sim::filters {

class PinEnumerator final : public Enumerator<PinEnumerator, IEnumPins, IPin*> {
 public:
  static const InterfaceTable<PinEnumerator> kInterfaces;
  static constexpr ULONG kMaxPins = 2;
  // Takes a reference on each of the `count` pins; the new object has one reference.
  PinEnumerator(IPin* const* pins, ULONG count, ULONG position = 0);

  STDMETHODIMP Clone(IEnumPins** out) override;
  // The pin at `index`, with a reference for the caller.
  HRESULT Hand(ULONG index, IPin** pin);

 private:
  ~PinEnumerator() override;
  IPin* pins_[kMaxPins] = {};
};

}  // namespace sim::filters
