// The in-process server: class objects, unloading, and the registry entries that list the
// card's capture filter among the video input devices and make the grabber creatable.
#include <windows.h>
#include <dshow.h>

#include <atomic>
#include <string>

#include "capture_filter.h"
#include "class_factory.h"
#include "filter_ids.h"
#include "grabber_filter.h"
#include "live_count.h"
#include "refusing_capture_builder.h"

namespace sim::filters {

std::atomic<long> serverLocks{0};

namespace {

HINSTANCE serverModule;

HRESULT MakeCardCapture(REFIID iid, void** out) { return CaptureFilter::Create(SIM_CAPTURE_CARD, iid, out); }
HRESULT MakeOtherCapture(REFIID iid, void** out) { return CaptureFilter::Create(SIM_CAPTURE_OTHER, iid, out); }

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40];
  StringFromGUID2(guid, text, 40);
  return text;
}

std::wstring ClassKey(REFCLSID id) { return L"CLSID\\" + GuidText(id); }
std::wstring DeviceKey() { return ClassKey(CLSID_VideoInputDeviceCategory) + L"\\Instance\\" + GuidText(kCardCaptureClass); }

LONG SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1) * static_cast<DWORD>(sizeof(wchar_t)));
}

HRESULT RegisterClass(REFCLSID id, const wchar_t* title, const std::wstring& path) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, ClassKey(id).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr))
    return SELFREG_E_CLASS;
  LONG failed = SetText(key, nullptr, title);
  HKEY server;
  if (!failed) failed = RegCreateKeyExW(key, L"InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr, &server, nullptr);
  if (!failed) {
    failed = SetText(server, nullptr, path) || SetText(server, L"ThreadingModel", L"Both");
    RegCloseKey(server);
  }
  RegCloseKey(key);
  return failed ? SELFREG_E_CLASS : S_OK;
}

HRESULT ListCardDevice() {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, DeviceKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr))
    return SELFREG_E_CLASS;
  LONG failed = SetText(key, L"FriendlyName", kCardFriendlyName) || SetText(key, L"CLSID", GuidText(kCardCaptureClass));
  RegCloseKey(key);
  return failed ? SELFREG_E_CLASS : S_OK;
}

}  // namespace
}  // namespace sim::filters

using namespace sim::filters;

// COM unloads an idle server when the last apartment goes, and every unload of a DLL with
// the static runtime leaves a thread handle and an event behind. The server therefore pins
// itself for the life of the process: a test that opens and closes the card many times
// counts only what the plug-in keeps.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    serverModule = module;
    DisableThreadLibraryCalls(module);
    HMODULE pinned;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&DllMain), &pinned);
  }
  return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID id, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ClassFactory::Make make = nullptr;
  if (IsEqualCLSID(id, kCardCaptureClass)) make = &MakeCardCapture;
  if (IsEqualCLSID(id, kOtherCaptureClass)) make = &MakeOtherCapture;
  if (IsEqualCLSID(id, kGrabberClass)) make = &GrabberFilter::Create;
  if (IsEqualCLSID(id, CLSID_CaptureGraphBuilder2)) make = &RefusingCaptureBuilder::Create;
  if (!make) return CLASS_E_CLASSNOTAVAILABLE;
  return ClassFactory::Create(make, iid, out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return serverLocks == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT WINAPI DllRegisterServer() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(serverModule, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return SELFREG_E_CLASS;
  HRESULT hr = RegisterClass(kCardCaptureClass, kCardFriendlyName, path);
  if (SUCCEEDED(hr)) hr = RegisterClass(kOtherCaptureClass, L"Other capture device", path);
  if (SUCCEEDED(hr)) hr = RegisterClass(kGrabberClass, L"Test Filter", path);
  if (SUCCEEDED(hr)) hr = ListCardDevice();
  return hr;
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, DeviceKey().c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(kCardCaptureClass).c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(kOtherCaptureClass).c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(kGrabberClass).c_str());
  return S_OK;
}
