#pragma once
// What the server's enumerators share: a position over a fixed number of items, each handed
// out by Derived::Hand(index, item), and the census.
#include <windows.h>

#include "com_object.h"
#include "live_count.h"

namespace sim::filters {

template <class Derived, class Interface, class Item>
class Enumerator : public ComObject<Derived, Interface> {
 public:
  STDMETHODIMP Next(ULONG wanted, Item* items, ULONG* fetched) override {
    if (!items || (wanted > 1 && !fetched)) return E_POINTER;
    ULONG given = 0;
    while (given < wanted && position_ < count_) {
      HRESULT hr = static_cast<Derived*>(this)->Hand(position_, &items[given]);
      if (FAILED(hr)) return hr;
      ++position_;
      ++given;
    }
    if (fetched) *fetched = given;
    return given == wanted ? S_OK : S_FALSE;
  }

  STDMETHODIMP Skip(ULONG count) override {
    if (count > count_ - position_) {
      position_ = count_;
      return S_FALSE;
    }
    position_ += count;
    return S_OK;
  }

  STDMETHODIMP Reset() override {
    position_ = 0;
    return S_OK;
  }

 protected:
  Enumerator(ULONG count, ULONG position) : count_(count), position_(position) {}
  ~Enumerator() override = default;

  // Where each kind of enumerator is, which its Next, Skip and Clone move and copy.
  // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
  const ULONG count_;
  ULONG position_;
  // NOLINTEND(misc-non-private-member-variables-in-classes)

 private:
  LiveCount live_;
};

}  // namespace sim::filters
