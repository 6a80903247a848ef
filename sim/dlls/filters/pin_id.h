#pragma once
// The id a pin hands out from IPin::QueryId: its name in a string the caller frees.
#include <windows.h>

namespace sim::filters {

// Copies a pin's name into a new CoTaskMemAlloc string.
HRESULT CopyPinId(const wchar_t* name, LPWSTR* id);

}  // namespace sim::filters
