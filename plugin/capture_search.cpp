// Finding the card's capture filter among the video input devices, and a free pin.
#include "capture_graph.h"

#include "plugin/core/graph_names.h"
#include "log.h"

namespace trell {
namespace {

constexpr DWORD kComContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;

IEnumMoniker* OpenVideoInputDevices() {
  ICreateDevEnum* devices = nullptr;
  if (CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, kComContext, IID_ICreateDevEnum,
                       reinterpret_cast<void**>(&devices)) != S_OK) {
    if (devices) devices->Release();
    return nullptr;
  }
  IEnumMoniker* monikers = nullptr;
  HRESULT hr = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
  devices->Release();
  if (hr != S_OK) {  // S_FALSE: the category is empty
    if (monikers) monikers->Release();
    return nullptr;
  }
  return monikers;
}

// A device whose property bag will not open is another device, skipped without a word.
NameCheck CheckDevice(IMoniker* moniker) {
  IPropertyBag* bag = nullptr;
  if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
    return NameCheck::kOther;
  }
  const NameCheck check = CheckDeviceName(bag);
  bag->Release();
  return check;
}

}  // namespace

NameCheck CheckDeviceName(IPropertyBag* bag) {
  VARIANT name;
  VariantInit(&name);
  // Windows 7 and earlier set only the type in VariantInit: the string slot would hold what
  // the stack held, often the previous device's name, freed by then.
  name.vt = VT_BSTR;
  name.bstrVal = nullptr;
  const HRESULT hr = bag->Read(L"FriendlyName", &name, nullptr);
  if (FAILED(hr)) return NameCheck::kUnreadable;  // a failed Read filled nothing to clear
  const bool match = hr == S_OK && name.vt == VT_BSTR && name.bstrVal &&
                     IsCaptureDeviceName(reinterpret_cast<const char16_t*>(name.bstrVal));
  VariantClear(&name);
  if (hr != S_OK) return NameCheck::kUnreadable;
  return match ? NameCheck::kMatch : NameCheck::kOther;
}

HRESULT FindCaptureFilter(IBaseFilter** filter) {
  *filter = nullptr;
  IEnumMoniker* monikers = OpenVideoInputDevices();
  if (!monikers) return E_FAIL;
  monikers->Reset();
  HRESULT result = E_FAIL;  // no device of that name: the build's own line says so
  IMoniker* moniker = nullptr;
  while (monikers->Next(1, &moniker, nullptr) == S_OK) {
    NameCheck check = CheckDevice(moniker);
    if (check == NameCheck::kUnreadable) {
      WriteLog("Unable to access Veltra DVB PCI Rev3.0 capture device!");
      moniker->Release();
      break;
    }
    if (check == NameCheck::kOther) {
      moniker->Release();
      continue;
    }
    result = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter));
    moniker->Release();
    if (FAILED(result)) {
      *filter = nullptr;
      WriteLog("Couldn't bind moniker to filter object!");
    }
    break;  // the first device of that name wins
  }
  monikers->Release();
  return result;
}

HRESULT FindUnconnectedPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** pin) {
  *pin = nullptr;
  IEnumPins* pins = nullptr;
  HRESULT hr = filter->EnumPins(&pins);
  if (FAILED(hr)) return hr;
  IPin* candidate = nullptr;
  while (pins->Next(1, &candidate, nullptr) == S_OK) {
    PIN_DIRECTION its = PINDIR_INPUT;
    if (FAILED(candidate->QueryDirection(&its)) || its != direction) {
      candidate->Release();
      continue;
    }
    IPin* peer = nullptr;
    if (FAILED(candidate->ConnectedTo(&peer))) {
      pins->Release();
      *pin = candidate;  // with the reference Next gave
      return S_OK;
    }
    peer->Release();
    candidate->Release();
  }
  pins->Release();
  return E_FAIL;
}

}  // namespace trell
