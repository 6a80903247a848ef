#pragma once
// COM on the threads that open and close the card. A host thread may already be in an
// apartment of its own (the multithreaded one, or a single-threaded one), and a host may
// close from another thread than the one that opened: the plug-in gives back on a thread
// only the count it took there, never the host's own.

namespace trell {

// CoInitialize for the open, on the calling thread; remembers whether it took a count there
// (S_OK or S_FALSE). A thread already in the multithreaded apartment gives none.
void EnterOpenApartment();

// Gives the open's count back. On another thread than the opener's that is impossible (the
// count belongs to the opener's thread): it stays owed, and the next open on that thread
// gives it back. Harmless when the open took no count.
void LeaveOpenApartment();

// COM usable on the calling thread for one call: a close from a thread that never
// initialised COM still revokes the graph's registration in the Running Object Table, which
// would otherwise keep the graph and its filters alive. The thread's COM is as it was after.
class ComForThisCall {
 public:
  ComForThisCall();
  ~ComForThisCall();
  ComForThisCall(const ComForThisCall&) = delete;
  ComForThisCall& operator=(const ComForThisCall&) = delete;

 private:
  bool entered_;
};

}  // namespace trell
