/*
 * Changes COM registration under HKEY_CLASSES_ROOT and puts it back through object lifetime:
 * constructors make the edit, destructors undo it. Added devices are deleted again and a replaced
 * server path is written back from a saved copy, while removed simulator entries return by running
 * the filter server's own DllRegisterServer. Failures to register the filters, create a device
 * entry or replace a server path abort the program, so no test runs against a half-made setup.
 */
#include "filter_registry.h"

#include <dshow.h>
#include <stdio.h>
#include <stdlib.h>

#include "sim/dlls/filters/filter_ids.h"
#include "sim_drivers.h"

namespace simtest {
namespace {

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40];
  StringFromGUID2(guid, text, 40);
  return text;
}

std::wstring DevicesKey() { return L"CLSID\\" + GuidText(CLSID_VideoInputDeviceCategory) + L"\\Instance\\"; }

void SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
  // The size is in bytes and counts the terminating zero: a three-letter value is stored as (3 +
  // 1) * 2 = 8 bytes.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

void RegisterSimFilters() {
  std::wstring path = SimFilterServerPath();
  HMODULE server = LoadLibraryW(path.c_str());
  auto reg = server ? reinterpret_cast<HRESULT(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(server, "DllRegisterServer")))
                    : nullptr;
  if (!reg || FAILED(reg())) {
    fprintf(stderr, "cannot register %ls\n", path.c_str());
    abort();
  }
  FreeLibrary(server);
}

DeviceEntry::DeviceEntry(const std::wstring& key, const wchar_t* friendlyName, REFCLSID clsid)
    : path_(DevicesKey() + key) {
  HKEY entry;
  // This also opens a key that already exists, and the destructor deletes the whole tree, so the
  // key must be one that no other device uses.
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &entry, nullptr)) abort();
  if (friendlyName) SetText(entry, L"FriendlyName", friendlyName);
  SetText(entry, L"CLSID", GuidText(clsid));
  RegCloseKey(entry);
}

DeviceEntry::~DeviceEntry() { RegDeleteTreeW(HKEY_CLASSES_ROOT, path_.c_str()); }

CardUnlisted::CardUnlisted() {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, (DevicesKey() + GuidText(sim::filters::kCardCaptureClass)).c_str());
}

GrabberUnregistered::GrabberUnregistered() {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(sim::filters::kGrabberClass)).c_str());
}

ClassServerReplaced::ClassServerReplaced(REFCLSID clsid, const std::wstring& server)
    : path_(L"CLSID\\" + GuidText(clsid) + L"\\InprocServer32") {
  wchar_t previous[MAX_PATH];
  // RegQueryValueW takes the buffer size in bytes, not characters: 260 * 2 = 520 here.
  LONG size = sizeof previous;
  if (RegQueryValueW(HKEY_CLASSES_ROOT, path_.c_str(), previous, &size)) abort();
  // The old path is kept before the overwrite below, as the destructor has no other source for it.
  server_ = previous;
  if (RegSetValueW(HKEY_CLASSES_ROOT, path_.c_str(), REG_SZ, server.c_str(), 0)) abort();
}

ClassServerReplaced::~ClassServerReplaced() { RegSetValueW(HKEY_CLASSES_ROOT, path_.c_str(), REG_SZ, server_.c_str(), 0); }

std::wstring SimFilterServerPath() {
  std::string folder = ProgramFolder();
  // The file name is appended with no separator, so the folder text must already end in one.
  return std::wstring(folder.begin(), folder.end()) + L"sim_filters.ax";
}

}  // namespace simtest
