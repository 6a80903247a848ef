/*
 * Fills, matches and copies the transport-stream type, allocating nothing.
 */
#include "media_type.h"

#include <uuids.h>

namespace sim::filters {

void FillTransportType(AM_MEDIA_TYPE* type) {
  ZeroMemory(type, sizeof *type);
  type->majortype = MEDIATYPE_Stream;
  type->subtype = MEDIASUBTYPE_MPEG2_TRANSPORT;
  type->bFixedSizeSamples = FALSE;
  type->bTemporalCompression = FALSE;
  type->lSampleSize = 1;
  type->formattype = FORMAT_None;
}

bool AcceptsType(const AM_MEDIA_TYPE* type) {
  if (!type) return true;
  // A null GUID is a wildcard for its own field only: a null major type with a foreign subtype
  // still fails.
  if (!IsEqualGUID(type->majortype, GUID_NULL) && !IsEqualGUID(type->majortype, MEDIATYPE_Stream)) return false;
  return IsEqualGUID(type->subtype, GUID_NULL) || IsEqualGUID(type->subtype, MEDIASUBTYPE_MPEG2_TRANSPORT);
}

HRESULT CopyBareType(AM_MEDIA_TYPE* to, const AM_MEDIA_TYPE& from) {
  if (!to) return E_POINTER;
  *to = from;
  // Cleared so that the copy doesn't share the source's format block or pUnk, which freeing both
  // would release twice.
  to->cbFormat = 0;
  to->pbFormat = nullptr;
  to->pUnk = nullptr;
  return S_OK;
}

}  // namespace sim::filters
