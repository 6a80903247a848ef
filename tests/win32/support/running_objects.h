#pragma once
// What this process has registered in the Running Object Table.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

namespace simtest {

struct RunningEntry {
  std::wstring name;  // the item name, without the moniker's "!" delimiter
  IUnknown* object;   // one reference, released by the caller
};

// Entries whose item name ends in " pid <this process, %08x>".
std::vector<RunningEntry> EntriesOfThisProcess();
void ReleaseEntries(std::vector<RunningEntry>& entries);

}  // namespace simtest
