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

// A system class served from elsewhere for one scope: its server entry names another file
// until the object goes and the entry's own value is written back.
class ClassServerReplaced {
 public:
  ClassServerReplaced(REFCLSID clsid, const std::wstring& server);
  ~ClassServerReplaced();
  ClassServerReplaced(const ClassServerReplaced&) = delete;
  ClassServerReplaced& operator=(const ClassServerReplaced&) = delete;

 private:
  std::wstring path_;
  std::wstring server_;
};

// A system class whose server cannot be loaded: its entry names a file that does not exist.
class ClassUnloadable : public ClassServerReplaced {
 public:
  explicit ClassUnloadable(REFCLSID clsid)
      : ClassServerReplaced(clsid, L"C:\\windows\\system32\\no-such-server.dll") {}
};

// The simulated filters' server, by its full path.
std::wstring SimFilterServerPath();

}  // namespace simtest
