// The running graph's entry in the Running Object Table, where graph tools find it.
#include "capture_graph.h"

#include <cstdint>

#include "plugin/core/graph_names.h"

namespace trell {

HRESULT AddGraphToRot(IUnknown* object, DWORD* cookie) {
  if (!object || !cookie) return E_POINTER;
  IRunningObjectTable* table = nullptr;
  if (FAILED(GetRunningObjectTable(0, &table))) return E_FAIL;
  WCHAR name[kRotItemNameCapacity];
  FormatRotItemName(reinterpret_cast<char16_t*>(name), kRotItemNameCapacity,
                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)), GetCurrentProcessId());
  IMoniker* moniker = nullptr;
  HRESULT hr = CreateItemMoniker(L"!", name, &moniker);
  if (FAILED(hr)) {
    table->Release();
    return hr;
  }
  // The flag makes the table hold a strong reference: the object stays alive after its other
  // owners release it, until RemoveGraphFromRot revokes the cookie written here.
  hr = table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, object, moniker, cookie);
  // Registration holds its own references, so the local moniker and table pointers are released
  // whether or not it succeeded.
  moniker->Release();
  table->Release();
  return hr;
}

void RemoveGraphFromRot(DWORD cookie) {
  IRunningObjectTable* table = nullptr;
  if (FAILED(GetRunningObjectTable(0, &table))) return;
  // Revoking drops the table's reference, which may be the object's last.
  table->Revoke(cookie);
  table->Release();
}

}  // namespace trell
