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
  openEntered = TookCount(CoInitialize(nullptr));
  openThread = self;
  if (openEntered && owedThread == self) {
    // This open's count takes the place of the one the earlier close could not give back.
    CoUninitialize();
    owedThread = 0;
  }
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
