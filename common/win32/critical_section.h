#pragma once
// A critical section of the simulated card's or a tool's own, only ever held through the
// scopes below, so that every way out of a held region leaves it.
#include <windows.h>

namespace common::win32 {

class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  ~CriticalSection() { DeleteCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  // For SleepConditionVariableCS, which gives the section up and takes it back itself.
  CRITICAL_SECTION* native() { return &section_; }

 private:
  CRITICAL_SECTION section_;
};

// Holds the section for one scope.
class SectionHold {
 public:
  explicit SectionHold(CriticalSection& section) : section_(section) { EnterCriticalSection(section_.native()); }
  ~SectionHold() { LeaveCriticalSection(section_.native()); }
  SectionHold(const SectionHold&) = delete;
  SectionHold& operator=(const SectionHold&) = delete;

 private:
  CriticalSection& section_;
};

// Inside a SectionHold: lets the section go for one scope, so that a call out (a callback,
// a wait) runs without it, and takes it back at the scope's end.
class SectionLetGo {
 public:
  explicit SectionLetGo(CriticalSection& section) : section_(section) { LeaveCriticalSection(section_.native()); }
  ~SectionLetGo() { EnterCriticalSection(section_.native()); }
  SectionLetGo(const SectionLetGo&) = delete;
  SectionLetGo& operator=(const SectionLetGo&) = delete;

 private:
  CriticalSection& section_;
};

}  // namespace common::win32
