/*
 * Measures what the process holds, so that a test can compare figures taken at different moments.
 * Both handle counts filter a snapshot of the system-wide handle table down to this process and
 * give -1 when they have no answer. Private memory comes from walking the address space, and the
 * free TLS slot from taking one and giving it back.
 */
#include "process_usage.h"

#include <windows.h>

#include <vector>

namespace simtest {
namespace {

constexpr ULONG kSystemHandleInformation = 16;

struct HandleEntry {
  ULONG processId;
  UCHAR objectType;
  UCHAR flags;
  USHORT handle;
  PVOID object;
  ACCESS_MASK access;
};

using NtQuerySystemInformationFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

// The process's entries of the system handle table.
std::vector<HandleEntry> OwnHandles() {
  std::vector<HandleEntry> own;
  auto query = reinterpret_cast<NtQuerySystemInformationFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return own;
  std::vector<char> buffer(1 << 16);
  // The size needed is not known beforehand, so any failure doubles the buffer, starting from 64
  // KiB; a failure with more than 64 MiB already allocated gives up with an empty result.
  for (;;) {
    ULONG needed = 0;
    LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == 0) break;
    if (buffer.size() > (64u << 20)) return own;
    buffer.resize(buffer.size() * 2);
  }
  ULONG entries = *reinterpret_cast<ULONG*>(buffer.data());
  const HandleEntry* entry = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(ULONG));
  for (ULONG i = 0; i < entries; ++i)
    if (entry[i].processId == GetCurrentProcessId()) own.push_back(entry[i]);
  return own;
}

}  // namespace

int ProcessHandleCount() {
  std::vector<HandleEntry> own = OwnHandles();
  return own.empty() ? -1 : static_cast<int>(own.size());
}

int ProcessHandleCountLike(void* sample) {
  std::vector<HandleEntry> own = OwnHandles();
  int type = -1;
  // The type number is read from the sample's own entry, so none has to be written here; a sample
  // that is not in the table leaves -1.
  for (const HandleEntry& e : own)
    if (e.handle == static_cast<USHORT>(reinterpret_cast<uintptr_t>(sample))) type = e.objectType;
  if (type < 0) return -1;
  int count = 0;
  for (const HandleEntry& e : own)
    if (e.objectType == type) ++count;
  return count;
}

size_t ProcessPrivateBytes() {
  size_t total = 0;
  MEMORY_BASIC_INFORMATION region;
  // VirtualQuery returns 0 beyond the last region it can describe, which ends the walk.
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
  }
  return total;
}

unsigned long FirstFreeTlsSlot() {
  const DWORD slot = TlsAlloc();
  // Given back at once, so that the probe itself uses up no slot.
  if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
  return slot;
}

}  // namespace simtest
