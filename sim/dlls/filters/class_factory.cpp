/*
 * Creates objects through the function pointer it was made with, so one factory type can serve
 * different classes, and lets clients hold the server through a count.
 */
#include "class_factory.h"

namespace sim::filters {

const InterfaceTable<ClassFactory> ClassFactory::kInterfaces =
    OneInterface<ClassFactory, IClassFactory, IID_IClassFactory>::kTable;

HRESULT ClassFactory::Create(Make make, REFIID iid, void** out) { return HandOut(new ClassFactory(make), iid, out); }

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Aggregation is refused with *out already null, so the caller never sees a stale pointer.
  if (outer) return CLASS_E_NOAGGREGATION;
  return make_(iid, out);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
  if (lock) {
    ++serverLocks;
  } else {
    --serverLocks;
  }
  return S_OK;
}

}  // namespace sim::filters
