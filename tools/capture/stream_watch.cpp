#include "tools/capture/stream_watch.h"

#include <cstdio>

namespace tools::capture {
namespace {

// Packets of the transponder tuned before may still arrive just after the tune: the stream's
// own transport stream is the one its first second ends on.
constexpr double kSettleMs = 1000;

std::string Seconds(double ms) {
  char text[32];
  snprintf(text, sizeof text, "%.2f s", ms / 1000);
  return text;
}

}  // namespace

void StreamWatch::Say(double atMs, std::string what) { events_.push_back(StreamEvent{atMs, std::move(what)}); }

void StreamWatch::Packets(double nowMs, bool came) {
  if (came) {
    lastPacketMs_ = nowMs;
    return;
  }
  if (stopped_ || nowMs - lastPacketMs_ < stallMs_) return;
  stopped_ = true;
  Say(nowMs, "the stream stopped: no packet since " + Seconds(lastPacketMs_) + " (capture ended)");
}

// One reading without lock may be the plug-in giving up on a mutex held elsewhere, which it
// reports as no signal: two in a row are a lost lock, dated from the first.
void StreamWatch::Lock(double nowMs, bool locked) {
  if (locked) {
    if (lockLost_) Say(nowMs, "lock regained after " + Seconds(nowMs - unlockedSinceMs_));
    lockLost_ = false;
    unlockedSinceMs_ = -1;
    return;
  }
  if (unlockedSinceMs_ < 0) {
    unlockedSinceMs_ = nowMs;
    return;
  }
  if (lockLost_) return;
  lockLost_ = true;
  Say(unlockedSinceMs_, "lock lost");
}

void StreamWatch::TakenOver(double nowMs, const std::string& by) {
  if (takenOver_) return;
  takenOver_ = true;
  Say(nowMs, "the card was taken over by " + by + " (capture ended: what follows may be another transponder)");
}

void StreamWatch::TransportStream(double nowMs, uint16_t id) {
  if (transportStream_ < 0 || nowMs < kSettleMs) transportStream_ = id;
  if (takenOver_ || id == transportStream_) return;
  takenOver_ = true;
  Say(nowMs, "the transponder changed (transport stream " + std::to_string(transportStream_) + ", now " +
                 std::to_string(id) + "): another program retuned the card (capture ended)");
}

std::string EventsText(const std::vector<StreamEvent>& events) {
  std::string text;
  for (const StreamEvent& e : events) text += "stream: at " + Seconds(e.atMs) + ", " + e.what + "\n";
  return text;
}

}  // namespace tools::capture
