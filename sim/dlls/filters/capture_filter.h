#pragma once
// The card's capture filter: a live push source with one output pin.
#include <windows.h>
#include <dshow.h>

#include <stdint.h>

#include <memory>

#include "base_filter.h"
#include "capture_pin.h"
#include "com_object.h"
#include "inert_pin.h"

namespace sim::filters {

class CaptureFilter final : public ComObject<CaptureFilter, BaseFilter> {
 public:
  static const InterfaceTable<CaptureFilter> kInterfaces;
  // device: SIM_CAPTURE_CARD or SIM_CAPTURE_OTHER, the class it was made as.
  static HRESULT Create(uint32_t device, REFIID iid, void** out);

  STDMETHODIMP GetState(DWORD ms, FILTER_STATE* state) override;

 private:
  explicit CaptureFilter(uint32_t device);
  ~CaptureFilter() override = default;
  BasePin* Pin(ULONG index) override;
  void ApplyState(FILTER_STATE state) override;

  std::unique_ptr<InertPin> control_;  // only while the output pins count as connected
  CapturePin output_;
};

}  // namespace sim::filters
