#pragma once
// Registry edits a test makes for one scope to give the graph a different system: extra
// video input devices, the card or the grabber missing, a system class that cannot load.
// Every edit is undone when its object goes; the simulated filters are registered afresh.
#include <windows.h>

#include <string>

namespace simtest {

// Runs the filter server's own registration again, restoring every entry it makes.
void RegisterSimFilters();

// One more video input device under the instance key `key` (a GUID string; devices are
// enumerated in key order), of class `clsid`, with the friendly name given or none at all.
class DeviceEntry {
 public:
  DeviceEntry(const std::wstring& key, const wchar_t* friendlyName, REFCLSID clsid);
  ~DeviceEntry();
  DeviceEntry(const DeviceEntry&) = delete;
  DeviceEntry& operator=(const DeviceEntry&) = delete;

 private:
  std::wstring path_;
};

// The card's own device entry taken out of the video input devices.
class CardUnlisted {
 public:
  CardUnlisted();
  ~CardUnlisted() { RegisterSimFilters(); }
  CardUnlisted(const CardUnlisted&) = delete;
  CardUnlisted& operator=(const CardUnlisted&) = delete;
};

// The grabber's class not registered.
class GrabberUnregistered {
 public:
  GrabberUnregistered();
  ~GrabberUnregistered() { RegisterSimFilters(); }
  GrabberUnregistered(const GrabberUnregistered&) = delete;
  GrabberUnregistered& operator=(const GrabberUnregistered&) = delete;
};

// A system class whose server cannot be loaded: its server entry names a file that does not
// exist until the object goes and the entry's own value is written back.
class ClassUnloadable {
 public:
  explicit ClassUnloadable(REFCLSID clsid);
  ~ClassUnloadable();
  ClassUnloadable(const ClassUnloadable&) = delete;
  ClassUnloadable& operator=(const ClassUnloadable&) = delete;

 private:
  std::wstring path_;
  std::wstring server_;
};

}  // namespace simtest
