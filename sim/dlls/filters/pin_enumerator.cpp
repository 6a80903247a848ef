#include "pin_enumerator.h"

namespace simfilters {

PinEnumerator::PinEnumerator(IPin* const* pins, ULONG count, ULONG position) : count_(count), position_(position) {
  for (ULONG i = 0; i < count_; ++i) {
    pins_[i] = pins[i];
    pins_[i]->AddRef();
  }
}

PinEnumerator::~PinEnumerator() {
  for (ULONG i = 0; i < count_; ++i) pins_[i]->Release();
}

STDMETHODIMP PinEnumerator::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumPins)) {
    *out = static_cast<IEnumPins*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) PinEnumerator::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) PinEnumerator::Release() {
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP PinEnumerator::Next(ULONG wanted, IPin** pins, ULONG* fetched) {
  if (!pins || (wanted > 1 && !fetched)) return E_POINTER;
  ULONG given = 0;
  while (given < wanted && position_ < count_) {
    pins[given] = pins_[position_++];
    pins[given]->AddRef();
    ++given;
  }
  if (fetched) *fetched = given;
  return given == wanted ? S_OK : S_FALSE;
}

STDMETHODIMP PinEnumerator::Skip(ULONG count) {
  if (count > count_ - position_) {
    position_ = count_;
    return S_FALSE;
  }
  position_ += count;
  return S_OK;
}

STDMETHODIMP PinEnumerator::Reset() {
  position_ = 0;
  return S_OK;
}

STDMETHODIMP PinEnumerator::Clone(IEnumPins** out) {
  if (!out) return E_POINTER;
  *out = new PinEnumerator(pins_, count_, position_);
  return S_OK;
}

}  // namespace simfilters
