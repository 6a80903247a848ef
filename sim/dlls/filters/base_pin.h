#pragma once
// What every pin of the server shares: the filter it lives in, its name (which is also its
// id), its direction and its connection (the peer and the media type agreed with it). A pin
// is counted in the census but shares its filter's reference count: it lives exactly as
// long as the filter.
#include <windows.h>
#include <dshow.h>

#include "com_object.h"
#include "common/win32/critical_section.h"
#include "live_count.h"

namespace sim::filters {

class BaseFilter;

class BasePin : public IPin {
 public:
  const wchar_t* Name() const { return name_; }

  STDMETHODIMP Disconnect() override;
  STDMETHODIMP ConnectedTo(IPin** peer) override;
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
  STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
  STDMETHODIMP QueryId(LPWSTR* id) override;
  STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }
  // End of stream and flushes travel downstream: an input pin takes them, an output pin not.
  STDMETHODIMP EndOfStream() override { return DownstreamCall(); }
  STDMETHODIMP BeginFlush() override { return DownstreamCall(); }
  STDMETHODIMP EndFlush() override { return DownstreamCall(); }

 protected:
  BasePin(BaseFilter* filter, const wchar_t* name, PIN_DIRECTION direction)
      : filter_(filter), name_(name), direction_(direction) {}
  ~BasePin();
  // Drops what the connection holds besides the peer, with the lock held once the filter
  // has settled in Stopped.
  virtual void DropConnection() {}

  // The filter's reference count, which the pin shares.
  ULONG AddFilterReference();
  ULONG ReleaseFilterReference();

  // The connection's state, which each kind of pin reads and changes under lock_ as
  // DirectShow's base pins share theirs with the pins made from them.
  // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
  BaseFilter* const filter_;
  common::win32::CriticalSection lock_;  // the connection
  IPin* peer_ = nullptr;  // one reference held
  AM_MEDIA_TYPE type_{};
  // NOLINTEND(misc-non-private-member-variables-in-classes)

 private:
  HRESULT DownstreamCall() const { return direction_ == PINDIR_INPUT ? S_OK : E_UNEXPECTED; }

  LiveCount live_;
  const wchar_t* const name_;
  const PIN_DIRECTION direction_;
};

// A pin's COM identity: the interfaces in Derived::kInterfaces, counted by its filter.
template <class Derived, class... Extra>
class PinObject : public BasePin, public Extra... {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    return QueryTable(static_cast<Derived*>(this), iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddFilterReference(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseFilterReference(); }

 protected:
  using BasePin::BasePin;
};

}  // namespace sim::filters
