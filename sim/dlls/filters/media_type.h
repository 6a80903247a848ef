#pragma once
// The one media type the capture pin offers and the grabber pin takes: a transport stream.
#include <windows.h>
#include <dshow.h>

namespace sim::filters {

void FillTransportType(AM_MEDIA_TYPE* type);
// True for a transport stream; a partial type (null major type) also matches.
bool AcceptsType(const AM_MEDIA_TYPE* type);
// A copy of a type without format block, as both pins use.
HRESULT CopyBareType(AM_MEDIA_TYPE* to, const AM_MEDIA_TYPE& from);

}  // namespace sim::filters
