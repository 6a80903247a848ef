#pragma once
// What happened to a capture's stream while it was written: the lock lost and regained, the
// stream stopped, the card taken over by another program. Fed what the capture sees on each
// pass, with times in milliseconds from the first packet; a recording with any of these has a
// gap, and one whose stream stopped or whose card was taken over ends there.
#include <cstdint>
#include <string>
#include <vector>

namespace tools::capture {

struct StreamEvent {
  double atMs;
  std::string what;  // "lock lost", "lock regained after 1.50 s", ...
};

class StreamWatch {
 public:
  // A stream with no packet for stallMs has stopped.
  explicit StreamWatch(uint32_t stallMs) : stallMs_(stallMs) {}

  // Whether packets came since the last pass.
  void Packets(double nowMs, bool came);
  void Lock(double nowMs, bool locked);
  // Another program took the card over: what follows may be another transponder.
  void TakenOver(double nowMs, const std::string& by);
  // The PAT's transport stream id, as each PAT names it: another than the first is another
  // transponder, tuned by a program that did not claim the card.
  void TransportStream(double nowMs, uint16_t id);

  bool stopped() const { return stopped_; }
  // The card is no longer ours, or tunes elsewhere: the capture ends.
  bool takenOver() const { return takenOver_; }
  // The recording has a gap or ends early for its stream's sake.
  bool gap() const { return !events_.empty(); }
  const std::vector<StreamEvent>& events() const { return events_; }

 private:
  void Say(double atMs, std::string what);

  uint32_t stallMs_;
  double lastPacketMs_ = 0;
  double unlockedSinceMs_ = -1;  // the first of the readings without lock since the last with it
  bool lockLost_ = false;
  bool stopped_ = false;
  bool takenOver_ = false;
  int transportStream_ = -1;  // the first PAT's id, -1 before it
  std::vector<StreamEvent> events_;
};

// One line per event: "stream: at 2.10 s, lock lost".
std::string EventsText(const std::vector<StreamEvent>& events);

}  // namespace tools::capture
