#pragma once
// What the plug-in relies on of the stream-grabber filter of grabber.ax: its class, and its
// interface ITestFilter, whose first own method registers the buffer callback.
#include <windows.h>
#include <objbase.h>

#include <cstdint>

#include "plugin/contract/calling_convention.h"

namespace trell {

// {23F4A996-B832-42E6-A52B-446527DBD610}
constexpr CLSID kGrabberFilterClass = {0x23f4a996, 0xb832, 0x42e6, {0xa5, 0x2b, 0x44, 0x65, 0x27, 0xdb, 0xd6, 0x10}};
// {33C60008-EC37-4CCF-849C-0D5E42B437F1}
constexpr IID kTestFilterInterface = {0x33c60008, 0xec37, 0x4ccf, {0x84, 0x9c, 0x0d, 0x5e, 0x42, 0xb4, 0x37, 0xf1}};

// Called by the grabber once per media sample on the streaming thread, in the C form.
using BufferCallback = int32_t(TRELL_CDECL*)(const uint8_t* data, int32_t length);

struct ITestFilter : public IUnknown {
  // The result is not examined.
  virtual HRESULT STDMETHODCALLTYPE SetCallback(BufferCallback callback) = 0;
};

}  // namespace trell
