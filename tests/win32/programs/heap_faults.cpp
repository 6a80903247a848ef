// Commits one heap fault of the kind Windows' heap checks stop a process for and Wine lets
// pass, so that the test bed's runner can be shown to fail a run on it. Each fault's calls
// return normally: only Wine's heap messages tell. One more mode faults on a second thread,
// which Wine's debugger may let end with a passing exit code.
//   heap_faults clean | bstr-twice | variant-garbage | block-twice | thread-fault
//               | child MODE | exit N
#include <windows.h>
#include <oleauto.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// What a well-behaved program does with the same calls: the run must stay clean.
int Clean() {
  BSTR name = SysAllocString(L"DM1105 capture");
  SysFreeString(name);
  VARIANT slot;
  VariantInit(&slot);
  slot.vt = VT_BSTR;
  slot.bstrVal = SysAllocString(L"FriendlyName");
  VariantClear(&slot);
  HANDLE heap = GetProcessHeap();
  void* block = HeapAlloc(heap, 0, 188);
  HeapFree(heap, 0, block);
  return 0;
}

int BstrTwice() {
  BSTR name = SysAllocString(L"DM1105 capture");
  SysFreeString(name);
  SysFreeString(name);
  return 0;
}

// A slot whose type was set without its string, as Windows 7's VariantInit leaves it.
int VariantGarbage() {
  VARIANT slot;
  memset(&slot, 0xAB, sizeof slot);
  slot.vt = VT_BSTR;
  VariantClear(&slot);
  return 0;
}

DWORD WINAPI FaultUnhandled(void*) {
  RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
  return 0;
}

// The main thread goes on and returns 0, as a test program whose fault was elsewhere would.
int ThreadFault() {
  HANDLE thread = CreateThread(nullptr, 0, &FaultUnhandled, nullptr, 0, nullptr);
  if (!thread) return 2;
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  return 0;
}

int BlockTwice() {
  HANDLE heap = GetProcessHeap();
  void* block = HeapAlloc(heap, 0, 188);
  HeapFree(heap, 0, block);
  HeapFree(heap, 0, block);
  return 0;
}

// Runs this program again with the given mode and returns its exit code: a fault in a
// second process of a test counts as well.
int InChild(const char* mode) {
  char self[MAX_PATH];
  if (GetModuleFileNameA(nullptr, self, sizeof self) == 0) return 2;
  char command[MAX_PATH + 64];
  snprintf(command, sizeof command, "\"%s\" %s", self, mode);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 2;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

int Usage() {
  fprintf(stderr, "usage: heap_faults clean|bstr-twice|variant-garbage|block-twice|thread-fault|child MODE|exit N\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const char* mode = argv[1];
  if (strcmp(mode, "clean") == 0) return Clean();
  if (strcmp(mode, "bstr-twice") == 0) return BstrTwice();
  if (strcmp(mode, "variant-garbage") == 0) return VariantGarbage();
  if (strcmp(mode, "block-twice") == 0) return BlockTwice();
  if (strcmp(mode, "thread-fault") == 0) return ThreadFault();
  if (strcmp(mode, "child") == 0 && argc == 3) return InChild(argv[2]);
  if (strcmp(mode, "exit") == 0 && argc == 3) return atoi(argv[2]);
  return Usage();
}
