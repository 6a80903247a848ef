#pragma once
// The classes of our filter server and the grabber's own interface.
#include <windows.h>
#include <dshow.h>

#include <stdint.h>

namespace sim::filters {

// The card's capture filter, listed as "DM1105 AVStream Capture".
// {8A3C5E10-2F4B-4D6E-9A71-0C5B1E2D3F40}
constexpr CLSID kCardCaptureClass = {0x8a3c5e10, 0x2f4b, 0x4d6e, {0x9a, 0x71, 0x0c, 0x5b, 0x1e, 0x2d, 0x3f, 0x40}};
// The same filter under a second class, for devices a test lists under other names.
// {8A3C5E11-2F4B-4D6E-9A71-0C5B1E2D3F40}
constexpr CLSID kOtherCaptureClass = {0x8a3c5e11, 0x2f4b, 0x4d6e, {0x9a, 0x71, 0x0c, 0x5b, 0x1e, 0x2d, 0x3f, 0x40}};
// {23F4A996-B832-42E6-A52B-446527DBD610}
constexpr CLSID kGrabberClass = {0x23f4a996, 0xb832, 0x42e6, {0xa5, 0x2b, 0x44, 0x65, 0x27, 0xdb, 0xd6, 0x10}};
// {33C60008-EC37-4CCF-849C-0D5E42B437F1}
constexpr IID kTestFilterInterface = {0x33c60008, 0xec37, 0x4ccf, {0x84, 0x9c, 0x0d, 0x5e, 0x42, 0xb4, 0x37, 0xf1}};

constexpr wchar_t kCardFriendlyName[] = L"DM1105 AVStream Capture";

// Called once per media sample on the streaming thread, in the C form.
typedef int32_t(__cdecl* GrabberCallback)(const BYTE* data, int32_t length);

struct ITestFilter : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetCallback(GrabberCallback callback) = 0;
};

}  // namespace sim::filters
