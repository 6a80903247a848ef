// The capture search's reading of each device's "FriendlyName", against property bags of
// our own that check what they are handed, with VARIANTs treated as Windows 7 treats them.
// CheckDeviceName is not exported: the program links the plug-in's objects.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "plugin/capture_graph.h"
#include "tests/win32/support/variant_watch.h"

using simtest::VariantWatch;
using trell::NameCheck;

namespace {

// One device's property bag: it answers "FriendlyName" with its name, or, without one, as
// the device enumerator answers a device key that lacks the value. Every Read must be
// handed an emptied string slot and no error log.
class NameBag : public IPropertyBag {
 public:
  explicit NameBag(const wchar_t* name) : name_(name) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IPropertyBag) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IPropertyBag*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }

  HRESULT STDMETHODCALLTYPE Read(LPCOLESTR property, VARIANT* value, IErrorLog* log) override {
    if (std::wstring(property) != L"FriendlyName") complaints_.push_back("asked for another property");
    if (value->vt != VT_BSTR) complaints_.push_back("the type is not preset to VT_BSTR");
    if (value->bstrVal) complaints_.push_back("the string slot holds something already");
    if (log) complaints_.push_back("handed an error log");
    if (!name_) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocString(name_);
    given_.push_back(reinterpret_cast<uintptr_t>(value->bstrVal));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

  const std::vector<std::string>& complaints() const { return complaints_; }
  const std::vector<uintptr_t>& given() const { return given_; }
  ULONG refs() const { return refs_; }

 private:
  const wchar_t* name_;
  ULONG refs_ = 1;
  std::vector<std::string> complaints_;
  std::vector<uintptr_t> given_;
};

struct Device {
  const wchar_t* name;  // nullptr: no "FriendlyName"
  NameCheck check;
};

struct Listing {
  const char* what;
  std::vector<Device> devices;  // as the search meets them
};

TEST(DeviceName, EachReadGetsAnEmptySlotAndOnlyTheStringsReadAreFreed) {
  const Listing kListings[] = {
      {"another named device, then a nameless one, then the card",
       {{L"USB Video Device", NameCheck::kOther}, {nullptr, NameCheck::kUnreadable},
        {L"DM1105 AVStream Capture", NameCheck::kMatch}}},
      {"a nameless device first", {{nullptr, NameCheck::kUnreadable}, {L"DM1105 AVStream Capture", NameCheck::kMatch}}},
      {"near names", {{L"DM1105 AVStream Capture ", NameCheck::kOther}, {L"dm1105 avstream capture", NameCheck::kOther},
                      {L"", NameCheck::kOther}}},
  };
  VariantWatch watch(GetModuleHandleA(nullptr));
  ASSERT_TRUE(watch.installed());
  for (const Listing& listing : kListings) {
    SCOPED_TRACE(listing.what);
    std::vector<uintptr_t> given;
    const size_t clearedBefore = watch.cleared().size();
    for (const Device& device : listing.devices) {
      NameBag bag(device.name);
      EXPECT_EQ(trell::CheckDeviceName(&bag), device.check);
      EXPECT_EQ(bag.complaints(), std::vector<std::string>{});
      EXPECT_EQ(bag.refs(), 1u) << "the search kept a reference on the bag";
      given.insert(given.end(), bag.given().begin(), bag.given().end());
    }
    const std::vector<uintptr_t> cleared = watch.cleared();
    EXPECT_EQ(std::vector<uintptr_t>(cleared.begin() + clearedBefore, cleared.end()), given)
        << "each name read must be freed once, and nothing else";
  }
  EXPECT_EQ(watch.faults(), std::vector<std::string>{});
}

}  // namespace
