#pragma once
// IClassFactory for one class of the server, made per DllGetClassObject request.
#include <windows.h>
#include <objbase.h>

namespace simfilters {

class ClassFactory final : public IClassFactory {
 public:
  using Make = HRESULT (*)(REFIID iid, void** out);
  explicit ClassFactory(Make make);

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  ~ClassFactory();
  LONG refs_ = 1;
  Make make_;
};

}  // namespace simfilters
