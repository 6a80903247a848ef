// The filters' faults as a test switched them, and what the filters report back: their live
// COM objects, which capture devices were made, the samples the grabber handed on.
#include <atomic>
#include <cwchar>

#include "sim_card.h"

namespace {

std::atomic<uint32_t> faults{0};
std::atomic<int32_t> liveObjects{0};
std::atomic<uint32_t> capturesMade[SIM_CAPTURE_DEVICES];
std::atomic<uint32_t> samplesGrabbed{0};

// The last graph joined under each of the plug-in's two filter names.
struct JoinedGraph {
  const wchar_t* name;
  std::atomic<uintptr_t> graph;
};
JoinedGraph joined[] = {{L"Video Capture", {0}}, {L"Test Filter", {0}}};

}  // namespace

extern "C" {

void SimCard_SetFilterFaults(uint32_t mask) { faults = mask; }
int32_t SimCard_LiveFilterObjects(void) { return liveObjects; }
uint32_t SimCard_CaptureFiltersMade(uint32_t device) {
  return device < SIM_CAPTURE_DEVICES ? capturesMade[device].load() : 0;
}
uint32_t SimCard_SamplesGrabbed(void) { return samplesGrabbed; }

void SimCard_ResetFilterCounts(void) {
  for (std::atomic<uint32_t>& made : capturesMade) made = 0;
  samplesGrabbed = 0;
}

uint32_t SimFilters_Faults(void) { return faults; }
void SimFilters_ObjectMade(void) { ++liveObjects; }
void SimFilters_ObjectGone(void) { --liveObjects; }
void SimFilters_CaptureMade(uint32_t device) {
  if (device < SIM_CAPTURE_DEVICES) ++capturesMade[device];
}
void SimFilters_SampleGrabbed(void) { ++samplesGrabbed; }

void SimFilters_JoinedGraph(const wchar_t* name, const void* graph) {
  for (JoinedGraph& j : joined) {
    if (name && std::wcscmp(j.name, name) == 0) j.graph = reinterpret_cast<uintptr_t>(graph);
  }
}

uintptr_t SimCard_GraphJoinedAs(const wchar_t* name) {
  for (const JoinedGraph& j : joined) {
    if (name && std::wcscmp(j.name, name) == 0) return j.graph;
  }
  return 0;
}

}  // extern "C"
