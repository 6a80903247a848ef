#pragma once
// One driver call held inside the card: the thread that makes it waits there, after the
// call is logged, until the test lets it go. Tests stop an open or a close half-way this
// way and start another one beside it.
namespace sim::card {

// Called by the call log for every call it records.
void WaitIfHeld(const char* name);

}  // namespace sim::card
