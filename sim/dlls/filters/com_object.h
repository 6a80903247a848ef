#pragma once
// The COM plumbing the server's objects share: an interface table that answers
// QueryInterface, and the counted reference of an object that owns its own life.
#include <windows.h>
#include <objbase.h>

#include <stddef.h>

#include <atomic>

namespace sim::filters {

// One row of an object's interface table: an interface and the object's pointer for it.
// `reach` may answer null: the object does not offer that interface just now.
template <class Object>
struct InterfaceEntry {
  const IID* iid;
  IUnknown* (*reach)(Object* object);
};

// The reach of an interface the object derives from along one path.
template <class Interface, class Object>
IUnknown* Reach(Object* object) {
  return static_cast<Interface*>(object);
}

// Every interface an object answers for; a class keeps its own as `kInterfaces`.
template <class Object>
struct InterfaceTable {
  template <size_t N>
  constexpr InterfaceTable(const InterfaceEntry<Object> (&rows)[N]) noexcept : entries(rows), count(N) {}
  const InterfaceEntry<Object>* entries;
  size_t count;
};

// The table of an object that answers for one interface, and for IUnknown through it.
template <class Object, class Interface, const IID& kIid>
struct OneInterface {
  static constexpr InterfaceEntry<Object> kRows[] = {{&IID_IUnknown, &Reach<Interface, Object>},
                                                     {&kIid, &Reach<Interface, Object>}};
  static constexpr InterfaceTable<Object> kTable{kRows};
};

// QueryInterface from Object::kInterfaces: the pointer found gets one new reference.
template <class Object>
HRESULT QueryTable(Object* object, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const InterfaceTable<Object>& table = Object::kInterfaces;
  for (size_t i = 0; i < table.count; ++i) {
    if (!IsEqualIID(iid, *table.entries[i].iid)) continue;
    IUnknown* found = table.entries[i].reach(object);
    if (!found) break;
    found->AddRef();
    *out = found;
    return S_OK;
  }
  return E_NOINTERFACE;
}

// An object that owns its life: made with one reference, its maker's, and deleted when the
// last reference goes. Bases are the interfaces it implements (or a base class of them).
template <class Derived, class... Bases>
class ComObject : public Bases... {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    return QueryTable(static_cast<Derived*>(this), iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  using Bases::Bases...;
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// Points `slot` at `next` (or at nothing): the slot holds one reference on what it points at.
template <class Interface>
void Reassign(Interface*& slot, Interface* next) {
  if (next) next->AddRef();
  if (slot) slot->Release();
  slot = next;
}

// Hands a newly made object out as `iid`; the maker's reference goes whether that works or not.
template <class Object>
HRESULT HandOut(Object* made, REFIID iid, void** out) {
  HRESULT hr = made->QueryInterface(iid, out);
  made->Release();
  return hr;
}

}  // namespace sim::filters
