#include "refusing_capture_builder.h"

namespace simfilters {

HRESULT RefusingCaptureBuilder::Create(REFIID iid, void** out) {
  RefusingCaptureBuilder* builder = new RefusingCaptureBuilder();
  HRESULT hr = builder->QueryInterface(iid, out);
  builder->Release();
  return hr;
}

STDMETHODIMP RefusingCaptureBuilder::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICaptureGraphBuilder2)) {
    *out = static_cast<ICaptureGraphBuilder2*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) RefusingCaptureBuilder::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) RefusingCaptureBuilder::Release() {
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP RefusingCaptureBuilder::GetFiltergraph(IGraphBuilder** graph) {
  if (!graph) return E_POINTER;
  *graph = nullptr;
  return E_UNEXPECTED;
}

}  // namespace simfilters
