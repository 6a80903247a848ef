#pragma once
// CaptureGraph: the DirectShow graph that joins the card's capture filter to the stream
// grabber, built when the card is opened and released when it is closed.
#include <windows.h>
#include <dshow.h>

#include "plugin/contract/test_filter.h"

namespace trell {

// Each slot holds one reference while it is filled; all are empty outside Built/Running.
struct CaptureGraph {
  IGraphBuilder* graphBuilder;
  ICaptureGraphBuilder2* captureBuilder;  // attached to the graph, not otherwise used
  IMediaControl* mediaControl;
  IBaseFilter* captureFilter;
  IBaseFilter* grabberFilter;
  IPin* captureOutPin;
  IPin* grabberInPin;
  ITestFilter* grabberControl;
  DWORD rotCookie;  // the graph's registration in the Running Object Table
};

// Builds, connects and registers the graph, stopped. S_OK, or the failing step's result
// after its line is logged and everything obtained so far is released.
HRESULT BuildCaptureGraph();

// Registers the grabber's callback and runs the graph; the result of Run.
HRESULT StartCapture(BufferCallback callback);

// Revokes the registration, stops the graph and releases every slot: S_OK. Harmless when the
// record is empty. A graph that has not stopped once the close stops waiting for it is kept
// whole, still stopping, until its grabber reports Stopped: S_FALSE. The record is empty
// either way. All three on the graph's thread (graph_thread.h).
HRESULT CloseCaptureGraph();
// A graph kept still stopping: read from any thread.
bool GraphStillStopping();
// Releases the graph kept still stopping once its grabber reports Stopped.
void ReleaseGraphOnceStopped();

// Steps of the build.
// The first video input device named exactly "DM1105 AVStream Capture", bound to its filter.
HRESULT FindCaptureFilter(IBaseFilter** filter);
// One device's "FriendlyName" against the card's name; unreadable ends the search.
enum class NameCheck { kMatch, kOther, kUnreadable };
NameCheck CheckDeviceName(IPropertyBag* bag);
// The filter's first pin of that direction that has no connection.
HRESULT FindUnconnectedPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** pin);
// Registers the object under "FilterGraph <object> pid <process>" and keeps it alive there.
HRESULT AddGraphToRot(IUnknown* object, DWORD* cookie);
// Revokes a registration made by AddGraphToRot.
void RemoveGraphFromRot(DWORD cookie);

}  // namespace trell
