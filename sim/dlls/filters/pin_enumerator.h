#pragma once
// IEnumPins over a filter's fixed pin list; holds a reference on every pin it lists.
#include <windows.h>
#include <dshow.h>

#include "live_count.h"

namespace simfilters {

class PinEnumerator final : public IEnumPins {
 public:
  static constexpr ULONG kMaxPins = 3;
  // Takes a reference on each of the `count` pins; the new object has one reference.
  PinEnumerator(IPin* const* pins, ULONG count, ULONG position = 0);

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Next(ULONG wanted, IPin** pins, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumPins** out) override;

 private:
  ~PinEnumerator();
  LiveCount live_;
  LONG refs_ = 1;
  IPin* pins_[kMaxPins] = {};
  ULONG count_;
  ULONG position_;
};

}  // namespace simfilters
