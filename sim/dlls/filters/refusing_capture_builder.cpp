/*
 * Creates the refusing builder and answers requests for its graph with none.
 */
#include "refusing_capture_builder.h"

namespace sim::filters {

const InterfaceTable<RefusingCaptureBuilder> RefusingCaptureBuilder::kInterfaces =
    OneInterface<RefusingCaptureBuilder, ICaptureGraphBuilder2, IID_ICaptureGraphBuilder2>::kTable;

HRESULT RefusingCaptureBuilder::Create(REFIID iid, void** out) {
  return HandOut(new RefusingCaptureBuilder(), iid, out);
}

// The out-pointer is nulled even though the call fails, so the caller isn't left with a stray
// pointer.
STDMETHODIMP RefusingCaptureBuilder::GetFiltergraph(IGraphBuilder** graph) {
  if (!graph) return E_POINTER;
  *graph = nullptr;
  return E_UNEXPECTED;
}

}  // namespace sim::filters
