/*
 * Implements the DirectShow filter calls that do not depend on the kind of filter. State requests
 * go through states_, which reaches the derived class's ApplyState by way of Apply. Pin queries
 * walk the derived Pin() from index 0 until it returns null, while lock_ guards the graph, name
 * and clock.
 */
#include "base_filter.h"

#include <wchar.h>

#include "pin_enumerator.h"
#include "sim/dlls/card/sim_card.h"

namespace sim::filters {

BaseFilter::BaseFilter(const CLSID& id, uint32_t refusesGraph)
    : id_(id), refusesGraph_(refusesGraph), states_(static_cast<IBaseFilter*>(this), &Apply, this) {}

BaseFilter::~BaseFilter() {
  if (clock_) clock_->Release();
}

// A plain function pointer carries no object, so the filter comes back as self.
void BaseFilter::Apply(void* self, FILTER_STATE state) { static_cast<BaseFilter*>(self)->ApplyState(state); }

STDMETHODIMP BaseFilter::GetClassID(CLSID* id) {
  if (!id) return E_POINTER;
  *id = id_;
  return S_OK;
}

STDMETHODIMP BaseFilter::Stop() { return states_.Change(State_Stopped); }
STDMETHODIMP BaseFilter::Pause() { return states_.Change(State_Paused); }
STDMETHODIMP BaseFilter::Run(REFERENCE_TIME) { return states_.Change(State_Running); }
STDMETHODIMP BaseFilter::GetState(DWORD ms, FILTER_STATE* state) { return states_.Get(ms, state); }

bool BaseFilter::Stopped() {
  FILTER_STATE state;
  // With a zero timeout this does not wait for a change in progress, so Stopped() can be true
  // before Settled() is.
  states_.Get(0, &state);
  return state == State_Stopped;
}

bool BaseFilter::Settled() { return states_.Settled(); }

STDMETHODIMP BaseFilter::SetSyncSource(IReferenceClock* clock) {
  common::win32::SectionHold hold(lock_);
  Reassign(clock_, clock);
  return S_OK;
}

STDMETHODIMP BaseFilter::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  common::win32::SectionHold hold(lock_);
  *clock = clock_;
  // Taken under the lock, so SetSyncSource cannot release the clock between the copy and this
  // reference. The caller must release it.
  if (clock_) clock_->AddRef();
  return S_OK;
}

STDMETHODIMP BaseFilter::EnumPins(IEnumPins** out) {
  if (!out) return E_POINTER;
  IPin* pins[PinEnumerator::kMaxPins];
  // The bound is tested before each store, so the array cannot overrun; pins past kMaxPins are not
  // listed.
  ULONG count = 0;
  while (count < PinEnumerator::kMaxPins && (pins[count] = Pin(count)) != nullptr) ++count;
  *out = new PinEnumerator(pins, count);
  return S_OK;
}

STDMETHODIMP BaseFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (!id || !pin) return E_POINTER;
  *pin = nullptr;
  // Ids are pin names, matched with case, as BasePin::QueryId hands them out.
  for (ULONG index = 0; BasePin* candidate = Pin(index); ++index) {
    if (wcscmp(candidate->Name(), id) != 0) continue;
    candidate->AddRef();
    *pin = candidate;
    return S_OK;
  }
  return VFW_E_NOT_FOUND;
}

STDMETHODIMP BaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  common::win32::SectionHold hold(lock_);
  wcscpy(info->achName, name_);
  info->pGraph = graph_;
  if (graph_) graph_->AddRef();
  return S_OK;
}

STDMETHODIMP BaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  // A null graph means leaving, which the fault must not block.
  if (graph && (SimFilters_Faults() & refusesGraph_)) return E_FAIL;
  common::win32::SectionHold hold(lock_);
  graph_ = graph;
  name_[0] = 0;
  // Appending to the emptied name always ends it with a zero; a longer name is cut to 127
  // characters, so QueryFilterInfo's copy fits.
  if (name) wcsncat(name_, name, MAX_FILTER_NAME - 1);
  if (graph) SimFilters_JoinedGraph(name, graph);
  return S_OK;
}

}  // namespace sim::filters
