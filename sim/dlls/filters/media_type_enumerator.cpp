#include "media_type_enumerator.h"

#include "media_type.h"

namespace simfilters {

STDMETHODIMP MediaTypeEnumerator::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumMediaTypes)) {
    *out = static_cast<IEnumMediaTypes*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) MediaTypeEnumerator::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) MediaTypeEnumerator::Release() {
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP MediaTypeEnumerator::Next(ULONG wanted, AM_MEDIA_TYPE** types, ULONG* fetched) {
  if (!types || (wanted > 1 && !fetched)) return E_POINTER;
  ULONG given = 0;
  if (wanted > 0 && position_ == 0) {
    AM_MEDIA_TYPE* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!type) return E_OUTOFMEMORY;
    FillTransportType(type);
    types[0] = type;
    position_ = 1;
    given = 1;
  }
  if (fetched) *fetched = given;
  return given == wanted ? S_OK : S_FALSE;
}

STDMETHODIMP MediaTypeEnumerator::Skip(ULONG count) {
  ULONG left = 1 - position_;
  position_ = count >= left ? 1 : position_ + count;
  return count <= left ? S_OK : S_FALSE;
}

STDMETHODIMP MediaTypeEnumerator::Reset() {
  position_ = 0;
  return S_OK;
}

STDMETHODIMP MediaTypeEnumerator::Clone(IEnumMediaTypes** out) {
  if (!out) return E_POINTER;
  *out = new MediaTypeEnumerator(position_);
  return S_OK;
}

}  // namespace simfilters
