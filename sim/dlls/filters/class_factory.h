#pragma once
// IClassFactory for one class of the server, made per DllGetClassObject request.
#include <windows.h>
#include <objbase.h>

#include "com_object.h"
#include "live_count.h"

namespace sim::filters {

class ClassFactory final : public ComObject<ClassFactory, IClassFactory> {
 public:
  static const InterfaceTable<ClassFactory> kInterfaces;
  using Make = HRESULT (*)(REFIID iid, void** out);
  static HRESULT Create(Make make, REFIID iid, void** out);

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  explicit ClassFactory(Make make) : make_(make) {}
  ~ClassFactory() override = default;

  ServerLock server_;  // a class object keeps the server loaded, but is not one of the graph's objects
  Make make_;
};

}  // namespace sim::filters
