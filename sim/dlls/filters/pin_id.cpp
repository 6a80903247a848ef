/*
 * Copies a pin name into COM task memory.
 */
#include "pin_id.h"

#include <objbase.h>
#include <string.h>
#include <wchar.h>

namespace sim::filters {

HRESULT CopyPinId(const wchar_t* name, LPWSTR* id) {
  if (!id) return E_POINTER;
  // Counts the terminator: "Control" needs (7 + 1) * 2 = 16 bytes.
  size_t bytes = (wcslen(name) + 1) * sizeof(wchar_t);
  *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*id) return E_OUTOFMEMORY;
  memcpy(*id, name, bytes);
  return S_OK;
}

}  // namespace sim::filters
