#pragma once
// A critical section and the scope that holds it: every lock of the tool is taken and left
// through Hold, so no return path leaves one held.
#include <windows.h>

namespace trellhost {

class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  ~CriticalSection() { DeleteCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

 private:
  friend class Hold;
  CRITICAL_SECTION section_;
};

class Hold {
 public:
  explicit Hold(CriticalSection& cs) : cs_(cs) { EnterCriticalSection(&cs_.section_); }
  ~Hold() { LeaveCriticalSection(&cs_.section_); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  CriticalSection& cs_;
};

}  // namespace trellhost
