#pragma once
// IEnumMediaTypes listing the transport-stream type once.
#include <windows.h>
#include <dshow.h>

#include "enumerator.h"

namespace sim::filters {

class MediaTypeEnumerator final : public Enumerator<MediaTypeEnumerator, IEnumMediaTypes, AM_MEDIA_TYPE*> {
 public:
  static const InterfaceTable<MediaTypeEnumerator> kInterfaces;
  explicit MediaTypeEnumerator(ULONG position = 0) : Enumerator(1, position) {}

  STDMETHODIMP Clone(IEnumMediaTypes** out) override;
  // A new copy of the type, which the caller frees.
  HRESULT Hand(ULONG index, AM_MEDIA_TYPE** type);

 private:
  ~MediaTypeEnumerator() override = default;
};

}  // namespace sim::filters
