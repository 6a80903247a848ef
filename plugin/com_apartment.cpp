#include "com_apartment.h"

#include <objbase.h>

namespace trell {
namespace {

// Touched only by OpenDevice and CloseDevice, which run one at a time (open_close_lock.h).
DWORD openThread = 0;    // the thread of the last open that took a count
bool openEntered = false;  // that count is still held for the open card
// A count left on the opener's thread by a close from another thread. One is remembered:
// a second such close before the first opener opens again leaves the earlier count with
// its thread until the thread ends.
DWORD owedThread = 0;

bool TookCount(HRESULT hr) { return hr == S_OK || hr == S_FALSE; }

}  // namespace

void EnterOpenApartment() {
  const DWORD self = GetCurrentThreadId();
  const HRESULT hr = CoInitialize(nullptr);
  openEntered = TookCount(hr);
  openThread = self;
  if (owedThread != self) return;
  owedThread = 0;
  // S_OK: the thread's COM is new (the thread that owed the count ended and its id came
  // round again), so nothing is owed. S_FALSE: this open's count takes the place of the one
  // the earlier close could not give back.
  if (hr == S_FALSE) CoUninitialize();
}

void LeaveOpenApartment() {
  if (!openEntered) return;
  openEntered = false;
  if (GetCurrentThreadId() == openThread) {
    CoUninitialize();
  } else {
    owedThread = openThread;
  }
}

ComForThisCall::ComForThisCall() : entered_(TookCount(CoInitialize(nullptr))) {}

ComForThisCall::~ComForThisCall() {
  if (entered_) CoUninitialize();
}

}  // namespace trell
