#pragma once
// Leaves a named mutex abandoned: a thread of its own takes it and ends without releasing it,
// as a user that crashed inside its hold would.
namespace simtest {

// True when the mutex existed and the thread ended owning it.
bool AbandonNamedMutex(const char* name);

}  // namespace simtest
