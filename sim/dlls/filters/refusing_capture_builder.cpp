#include "refusing_capture_builder.h"

namespace simfilters {
namespace {

const InterfaceEntry<RefusingCaptureBuilder> kRows[] = {
    {&IID_IUnknown, &Reach<ICaptureGraphBuilder2>},
    {&IID_ICaptureGraphBuilder2, &Reach<ICaptureGraphBuilder2>},
};

}  // namespace

const InterfaceTable<RefusingCaptureBuilder> RefusingCaptureBuilder::kInterfaces{kRows};

HRESULT RefusingCaptureBuilder::Create(REFIID iid, void** out) { return HandOut(new RefusingCaptureBuilder(), iid, out); }

STDMETHODIMP RefusingCaptureBuilder::GetFiltergraph(IGraphBuilder** graph) {
  if (!graph) return E_POINTER;
  *graph = nullptr;
  return E_UNEXPECTED;
}

}  // namespace simfilters
