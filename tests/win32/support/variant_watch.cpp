/*
 * Swaps a module's VariantInit and VariantClear imports for versions that expose string slots
 * never filled. TypeOnlyVariantInit plants a marker in the value; CheckingVariantClear records a
 * fault when a VT_BSTR still carries it, and otherwise notes a non-null string and passes the call
 * on to oleaut32. The records are shared by the whole process, and each new watch empties them.
 * ReplaceImport does the patching and serves other imports too.
 */
#include "variant_watch.h"

#include <windows.h>
#include <oleauto.h>

#include <mutex>

namespace simtest {
namespace {

using VariantInitFn = void(WINAPI*)(VARIANTARG*);
using VariantClearFn = HRESULT(WINAPI*)(VARIANTARG*);

// Guards both lists, since the replaced functions run on whatever thread the module calls from.
std::mutex faultsLock;
std::vector<std::string> recordedFaults;
std::vector<uintptr_t> clearedStrings;

void* OleAutomation(const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("oleaut32.dll"), name));
}

void WINAPI TypeOnlyVariantInit(VARIANTARG* v) {
  v->vt = VT_EMPTY;
  v->bstrVal = reinterpret_cast<BSTR>(VariantWatch::kNotAString);
}

HRESULT WINAPI CheckingVariantClear(VARIANTARG* v) {
  if (v->vt == VT_BSTR && reinterpret_cast<uintptr_t>(v->bstrVal) == VariantWatch::kNotAString) {
    std::lock_guard<std::mutex> hold(faultsLock);
    recordedFaults.push_back("VariantClear was handed a string slot never filled");
    // Leaves the VARIANT empty as a real clear would, without letting the marker reach the real
    // function, which would try to free it.
    v->vt = VT_EMPTY;
    return S_OK;
  }
  if (v->vt == VT_BSTR && v->bstrVal) {
    std::lock_guard<std::mutex> hold(faultsLock);
    // Kept as a number because the real call below frees the string; it can be compared later but
    // not dereferenced.
    clearedStrings.push_back(reinterpret_cast<uintptr_t>(v->bstrVal));
  }
  return reinterpret_cast<VariantClearFn>(OleAutomation("VariantClear"))(v);
}

}  // namespace

// Walks the bound addresses of each imported DLL and compares the addresses themselves, so no
// function name is needed. Calls the module resolves through GetProcAddress are not affected.
int ReplaceImport(HMODULE module, void* original, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return 0;
  int replaced = 0;
  // Both levels end at a zero entry: a null Name ends the list of DLLs, a null Function the slots
  // of one DLL.
  for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
    for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk); slot->u1.Function; ++slot) {
      if (reinterpret_cast<void*>(slot->u1.Function) != original) continue;
      DWORD was = 0;
      // Import slots may lie in read-only pages, so the page is made writable for the store and
      // then gets its old protection back.
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &was);
      slot->u1.Function = reinterpret_cast<uintptr_t>(replacement);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, was, &was);
      ++replaced;
    }
  }
  return replaced;
}

VariantWatch::VariantWatch(HMODULE module) : module_(module) {
  {
    // Emptied before the imports change, so that nothing recorded through the new watch is lost.
    std::lock_guard<std::mutex> hold(faultsLock);
    recordedFaults.clear();
    clearedStrings.clear();
  }
  const int inits = ReplaceImport(module, OleAutomation("VariantInit"), reinterpret_cast<void*>(&TypeOnlyVariantInit));
  const int clears =
      ReplaceImport(module, OleAutomation("VariantClear"), reinterpret_cast<void*>(&CheckingVariantClear));
  installed_ = inits > 0 && clears > 0;
}

VariantWatch::~VariantWatch() {
  // The slots now hold the replacements' addresses, so those are what the reverse swap searches
  // for.
  ReplaceImport(module_, reinterpret_cast<void*>(&TypeOnlyVariantInit), OleAutomation("VariantInit"));
  ReplaceImport(module_, reinterpret_cast<void*>(&CheckingVariantClear), OleAutomation("VariantClear"));
}

std::vector<std::string> VariantWatch::faults() const {
  std::lock_guard<std::mutex> hold(faultsLock);
  return recordedFaults;
}

}  // namespace simtest

namespace simtest {

std::vector<uintptr_t> VariantWatch::cleared() const {
  std::lock_guard<std::mutex> hold(faultsLock);
  return clearedStrings;
}

}  // namespace simtest
