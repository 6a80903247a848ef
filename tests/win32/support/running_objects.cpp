/*
 * Lists the Running Object Table entries that carry this process's id in their names.
 * EntriesOfThisProcess walks the running monikers, strips the delimiter from each display name and
 * compares its ending; each match holds a reference that ReleaseEntries gives back.
 */
#include "running_objects.h"

#include <stdio.h>

namespace simtest {

std::vector<RunningEntry> EntriesOfThisProcess() {
  std::vector<RunningEntry> found;
  wchar_t tail[32];
  // Process id 4660 gives the suffix " pid 00001234".
  swprintf(tail, 32, L" pid %08x", static_cast<unsigned>(GetCurrentProcessId()));
  std::wstring suffix = tail;
  IRunningObjectTable* table = nullptr;
  if (FAILED(GetRunningObjectTable(0, &table))) return found;
  IEnumMoniker* running = nullptr;
  IBindCtx* context = nullptr;
  if (SUCCEEDED(table->EnumRunning(&running)) && SUCCEEDED(CreateBindCtx(0, &context))) {
    IMoniker* moniker = nullptr;
    while (running->Next(1, &moniker, nullptr) == S_OK) {
      LPOLESTR display = nullptr;
      if (SUCCEEDED(moniker->GetDisplayName(context, nullptr, &display))) {
        std::wstring name = display[0] == L'!' ? display + 1 : display;
        CoTaskMemFree(display);
        IUnknown* object = nullptr;
        // The length test comes first because the subtraction would wrap for a name shorter than
        // the suffix. GetObject runs only after a match, so no reference is taken on other
        // objects.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            SUCCEEDED(table->GetObject(moniker, &object))) {
          found.push_back({name, object});
        }
      }
      moniker->Release();
    }
  }
  if (context) context->Release();
  if (running) running->Release();
  table->Release();
  return found;
}

void ReleaseEntries(std::vector<RunningEntry>& entries) {
  for (RunningEntry& e : entries) e.object->Release();
  entries.clear();
}

}  // namespace simtest
