#pragma once
// The stream grabber: one input pin, and ITestFilter to register the callback that every
// media sample is handed to.
#include <windows.h>
#include <dshow.h>

#include "base_filter.h"
#include "com_object.h"
#include "filter_ids.h"
#include "grabber_pin.h"

namespace sim::filters {

class GrabberFilter final : public ComObject<GrabberFilter, BaseFilter, ITestFilter> {
 public:
  static const InterfaceTable<GrabberFilter> kInterfaces;
  static HRESULT Create(REFIID iid, void** out);

  STDMETHODIMP SetCallback(GrabberCallback callback) override;

 private:
  GrabberFilter();
  ~GrabberFilter() override = default;
  BasePin* Pin(ULONG index) override;
  void ApplyState(FILTER_STATE state) override;

  GrabberPin input_;
};

}  // namespace sim::filters
