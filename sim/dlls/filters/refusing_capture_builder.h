#pragma once
// A capture graph builder that refuses every graph. The server hands it out under the system
// class only when a test points that class's registration at this server.
#include <windows.h>
#include <dshow.h>

#include "com_object.h"
#include "live_count.h"

namespace sim::filters {

class RefusingCaptureBuilder final : public ComObject<RefusingCaptureBuilder, ICaptureGraphBuilder2> {
 public:
  static const InterfaceTable<RefusingCaptureBuilder> kInterfaces;
  static HRESULT Create(REFIID iid, void** out);

  STDMETHODIMP SetFiltergraph(IGraphBuilder*) override { return E_UNEXPECTED; }
  STDMETHODIMP GetFiltergraph(IGraphBuilder** graph) override;
  STDMETHODIMP SetOutputFileName(const GUID*, LPCOLESTR, IBaseFilter**, IFileSinkFilter**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP FindInterface(const GUID*, const GUID*, IBaseFilter*, REFIID, void**) override { return E_NOTIMPL; }
  STDMETHODIMP RenderStream(const GUID*, const GUID*, IUnknown*, IBaseFilter*, IBaseFilter*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP ControlStream(const GUID*, const GUID*, IBaseFilter*, REFERENCE_TIME*, REFERENCE_TIME*, WORD,
                             WORD) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP AllocCapFile(LPCOLESTR, DWORDLONG) override { return E_NOTIMPL; }
  STDMETHODIMP CopyCaptureFile(LPOLESTR, LPOLESTR, int, IAMCopyCaptureFileProgress*) override { return E_NOTIMPL; }
  STDMETHODIMP FindPin(IUnknown*, PIN_DIRECTION, const GUID*, const GUID*, BOOL, int, IPin**) override {
    return E_NOTIMPL;
  }

 private:
  RefusingCaptureBuilder() = default;
  ~RefusingCaptureBuilder() override = default;
  LiveCount live_;
};

}  // namespace sim::filters
