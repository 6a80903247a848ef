#pragma once
// One OpenDevice or CloseDevice at a time in the process. Hosts open and close from several
// threads; without a turn, two closes release the libraries twice, and an open during a
// close finds a half-closed card. The named device mutex is not used for this: other
// processes wait on it, and no packet or tune of theirs may wait for our open.
//
// The wait for the turn dispatches messages sent to the waiting thread's windows. A host
// closes from its window thread; the open or close holding the turn may be waiting for the
// driver's key thread or the graph's streaming thread, which may be inside SendMessage to
// that very window. Holding the turn while such a message is handled on the holder's own
// thread can bring the host back in: that call is nested and does not wait for itself.

namespace trell {

class OpenCloseTurn {
 public:
  OpenCloseTurn();
  ~OpenCloseTurn();
  OpenCloseTurn(const OpenCloseTurn&) = delete;
  OpenCloseTurn& operator=(const OpenCloseTurn&) = delete;

  // The calling thread has the turn for this call.
  bool held() const { return held_; }
  // The calling thread already had the turn: this call came from a message it dispatched
  // inside its own open or close.
  bool nested() const { return nested_; }

 private:
  bool held_ = false;
  bool nested_ = false;
};

// A close asked for from inside the holder's own open, done by that open before it returns.
void AskCloseAtEndOfTurn();
bool TakeCloseAsked();

// At unload: the turn's event goes with the library.
void FreeOpenCloseTurn();

}  // namespace trell
