#pragma once
// COM as strict as Windows, for one module of the test process: while the object lives, the
// module's GetRunningObjectTable fails with CO_E_NOTINITIALIZED on a thread that has not
// initialised COM, as it does on Windows; this Wine answers there all the same.
#include <windows.h>

namespace simtest {

class StrictRunningObjectTable {
 public:
  explicit StrictRunningObjectTable(HMODULE module);
  ~StrictRunningObjectTable();
  StrictRunningObjectTable(const StrictRunningObjectTable&) = delete;
  StrictRunningObjectTable& operator=(const StrictRunningObjectTable&) = delete;

  bool installed() const { return installed_; }

 private:
  HMODULE module_;
  bool installed_;
};

}  // namespace simtest
