#pragma once
// IEnumMediaTypes listing the transport-stream type once.
#include <windows.h>
#include <dshow.h>

#include "live_count.h"

namespace simfilters {

class MediaTypeEnumerator final : public IEnumMediaTypes {
 public:
  explicit MediaTypeEnumerator(ULONG position = 0) : position_(position) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Next(ULONG wanted, AM_MEDIA_TYPE** types, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumMediaTypes** out) override;

 private:
  ~MediaTypeEnumerator() = default;
  LiveCount live_;
  LONG refs_ = 1;
  ULONG position_;
};

}  // namespace simfilters
