// Building, starting and closing the capture graph.
#include "capture_graph.h"

#include <atomic>

#include "log.h"
#include "wait_bounds.h"

namespace trell {
namespace {

// The graphs of the process, touched only on the graph's thread but for the flag.
struct CaptureGraphs {
  CaptureGraph open{};  // built by an open, closed by its close
  // A graph whose close could not stop it, kept until it has stopped.
  CaptureGraph stillStopping{};
  std::atomic<bool> stillStoppingKept{false};
};

CaptureGraphs graphs;

constexpr DWORD kComContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;

template <typename Interface>
void ReleaseSlot(Interface*& slot) {
  if (!slot) return;
  slot->Release();
  slot = nullptr;
}

void ReleaseSlots(CaptureGraph& g = graphs.open) {
  ReleaseSlot(g.mediaControl);
  ReleaseSlot(g.graphBuilder);
  ReleaseSlot(g.captureBuilder);
  ReleaseSlot(g.grabberControl);
  ReleaseSlot(g.captureOutPin);
  ReleaseSlot(g.grabberInPin);
  ReleaseSlot(g.grabberFilter);
  ReleaseSlot(g.captureFilter);
  g.rotCookie = 0;
}

HRESULT CreateGraphObjects() {
  CaptureGraph& g = graphs.open;
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, kComContext, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&g.graphBuilder));
  if (FAILED(hr)) return hr;
  hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, kComContext, IID_ICaptureGraphBuilder2,
                        reinterpret_cast<void**>(&g.captureBuilder));
  if (FAILED(hr)) return hr;
  return g.graphBuilder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&g.mediaControl));
}

HRESULT AttachCaptureBuilder() { return graphs.open.captureBuilder->SetFiltergraph(graphs.open.graphBuilder); }
HRESULT FindCapture() { return FindCaptureFilter(&graphs.open.captureFilter); }
HRESULT AddCapture() { return graphs.open.graphBuilder->AddFilter(graphs.open.captureFilter, L"Video Capture"); }

HRESULT CreateGrabber() {
  return CoCreateInstance(kGrabberFilterClass, nullptr, kComContext, IID_IBaseFilter,
                          reinterpret_cast<void**>(&graphs.open.grabberFilter));
}

HRESULT AddGrabber() { return graphs.open.graphBuilder->AddFilter(graphs.open.grabberFilter, L"Test Filter"); }

HRESULT FindCaptureOutput() {
  return FindUnconnectedPin(graphs.open.captureFilter, PINDIR_OUTPUT, &graphs.open.captureOutPin);
}

HRESULT FindGrabberInput() {
  return FindUnconnectedPin(graphs.open.grabberFilter, PINDIR_INPUT, &graphs.open.grabberInPin);
}

HRESULT QueryGrabberControl() {
  return graphs.open.grabberFilter->QueryInterface(kTestFilterInterface,
                                                    reinterpret_cast<void**>(&graphs.open.grabberControl));
}

HRESULT ConnectPins() { return graphs.open.graphBuilder->Connect(graphs.open.captureOutPin, graphs.open.grabberInPin); }
HRESULT RegisterGraph() { return AddGraphToRot(graphs.open.graphBuilder, &graphs.open.rotCookie); }

struct BuildStep {
  HRESULT (*run)();
  const char* failureLine;  // nullptr: the step fails without a line
};

const BuildStep kBuildSteps[] = {
    {CreateGraphObjects, nullptr},
    {AttachCaptureBuilder, "Failed to set capture filter graph!"},
    {FindCapture, "Failed to find Veltra Rev3.0 capture Device!"},
    {AddCapture, "Couldn't add the capture filter to the graph!"},
    {CreateGrabber, "Cannot Add My Test Filter (grabber.ax, please register it)"},
    {AddGrabber, "Cannot Add Test filter to graph"},
    {FindCaptureOutput, "Cannot get KaveloUSB Capture output pin"},
    {FindGrabberInput, "Cannot get TestFilter input pin"},
    {QueryGrabberControl, "Cannot get TestFilter interface"},
    {ConnectPins, "Cannot connect pins"},
    {RegisterGraph, "Cannot Add graph to Rot"},
};

// StopWhenReady may return before the graph has stopped: on Windows with S_FALSE, and
// whenever a filter still drains its queue. Buffers would then go on reaching the callback
// after the close, so wait a bounded time for Stopped and otherwise stop outright. True when
// the graph then reports Stopped with no change lingering.
bool WaitUntilStopped(IMediaControl* control) {
  for (int poll = 0; poll < kStopPolls; ++poll) {
    OAFilterState state = State_Running;
    HRESULT hr = control->GetState(static_cast<LONG>(kStopPollMs), &state);
    if (hr == S_OK && state == State_Stopped) return true;
    if (hr == S_OK || FAILED(hr)) break;  // settled elsewhere, or no answer: no use waiting
  }
  control->Stop();
  OAFilterState state = State_Running;
  return control->GetState(0, &state) == S_OK && state == State_Stopped;
}

}  // namespace

HRESULT BuildCaptureGraph() {
  HRESULT hr = S_OK;
  for (const BuildStep& step : kBuildSteps) {
    hr = step.run();
    if (FAILED(hr)) {
      if (step.failureLine) WriteLog(step.failureLine);
      ReleaseSlots();
      return hr;
    }
  }
  return hr;  // the registration's result, success codes other than S_OK included
}

HRESULT StartCapture(BufferCallback callback) {
  CaptureGraph& g = graphs.open;
  if (!g.grabberControl || !g.mediaControl) return E_UNEXPECTED;
  g.grabberControl->SetCallback(callback);
  return g.mediaControl->Run();
}

HRESULT CloseCaptureGraph() {
  CaptureGraph& g = graphs.open;
  if (g.rotCookie) RemoveGraphFromRot(g.rotCookie);
  g.rotCookie = 0;
  if (g.mediaControl) {
    g.mediaControl->StopWhenReady();
    if (!WaitUntilStopped(g.mediaControl) && g.grabberFilter) {
      // Its streaming thread may call the callback at any time: the graph is kept, and no
      // open begins, until the grabber has stopped.
      graphs.stillStopping = g;
      g = CaptureGraph{};
      graphs.stillStoppingKept.store(true);
      return S_FALSE;
    }
  }
  ReleaseSlots();
  return S_OK;
}

bool GraphStillStopping() { return graphs.stillStoppingKept.load(); }

void ReleaseGraphOnceStopped() {
  FILTER_STATE state = State_Running;
  if (graphs.stillStopping.grabberFilter->GetState(0, &state) != S_OK || state != State_Stopped) return;
  ReleaseSlots(graphs.stillStopping);
  graphs.stillStoppingKept.store(false);
}

}  // namespace trell
