/*
 * Hands out freshly allocated transport-stream types, one allocation per entry.
 */
#include "media_type_enumerator.h"

#include "media_type.h"

namespace sim::filters {

const InterfaceTable<MediaTypeEnumerator> MediaTypeEnumerator::kInterfaces =
    OneInterface<MediaTypeEnumerator, IEnumMediaTypes, IID_IEnumMediaTypes>::kTable;

// The index is ignored because the list has a single entry.
HRESULT MediaTypeEnumerator::Hand(ULONG, AM_MEDIA_TYPE** type) {
  *type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!*type) return E_OUTOFMEMORY;
  FillTransportType(*type);
  return S_OK;
}

// The clone continues from the current position, not from the start.
STDMETHODIMP MediaTypeEnumerator::Clone(IEnumMediaTypes** out) {
  if (!out) return E_POINTER;
  *out = new MediaTypeEnumerator(position_);
  return S_OK;
}

}  // namespace sim::filters
