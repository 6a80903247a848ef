// What a capture says its stream did, from what it saw on each pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/capture/stream_watch.h"

namespace {

// One pass of the capture: its time, whether packets came, the lock, a take-over.
struct Pass {
  // Times are in the milliseconds StreamWatch takes and must not go backwards within a story,
  // since stall and lock gaps are differences between them.
  double ms;
  bool packets;
  bool locked;
  // Left null, TakenOver is not called for that pass at all.
  const char* takenBy = nullptr;
};

struct Story {
  const char* name;
  std::vector<Pass> passes;
  // Compared whole and in order, so an unexpected event fails the story as surely as a missing
  // one. An empty list also means that gap() must be false.
  std::vector<std::string> events;  // "AT_MS what"
  bool stopped;
  bool takenOver;
};

// Flattens each event to one string so that a whole story compares with a single EXPECT_EQ. The
// cast drops fractions of a millisecond, which keeps std::to_string from printing six decimals.
std::vector<std::string> Told(const tools::capture::StreamWatch& w) {
  std::vector<std::string> out;
  for (const tools::capture::StreamEvent& e : w.events()) out.push_back(std::to_string(static_cast<int>(e.atMs)) + " " + e.what);
  return out;
}

TEST(StreamWatch, TellsLockStallAndTakeOverAsTheyHappen) {
  const Story stories[] = {
      {"a clean stream", {{0, true, true}, {100, true, true}, {9000, true, true}}, {}, false, false},
      {"a lock lost and regained, packets throughout",
       {{0, true, true}, {500, true, false}, {1000, true, false}, {1500, true, true}, {2000, true, true}},
       {"500 lock lost", "1500 lock regained after 1.00 s"},
       false,
       false},
      {"one reading without lock is no loss: the plug-in reports a reading it gave up on so",
       {{0, true, true}, {500, true, false}, {1000, true, true}, {1500, true, false}, {2000, true, true}},
       {},
       false,
       false},
      {"a pause shorter than the stall timeout is no stop",
       {{0, true, true}, {100, false, true}, {2999, false, true}, {3000, true, true}, {5999, false, true}},
       {},
       false,
       false},
      {"a stream that stops, told once, at the stall's end",
       {{0, true, true}, {1200, true, true}, {2000, false, false}, {4200, false, false}, {4300, false, false}},
       {"2000 lock lost", "4200 the stream stopped: no packet since 1.20 s (capture ended)"},
       true,
       false},
      {"no packet from the first pass on",
       {{0, false, true}, {3000, false, true}},
       {"3000 the stream stopped: no packet since 0.00 s (capture ended)"},
       true,
       false},
      {"a take-over, told once",
       {{0, true, true}, {700, true, true, "trellhost tune, process 7"}, {800, true, true, "trellhost tune, process 7"}},
       {"700 the card was taken over by trellhost tune, process 7 (capture ended: what follows may be another "
        "transponder)"},
       false,
       true},
  };
  for (const Story& s : stories) {
    // With a 3000 ms timeout, the last packet at 1200 makes 4200 the first pass that tells the
    // stall, while 100 to 2999 is only 2899 ms and stays quiet.
    tools::capture::StreamWatch w(3000);
    for (const Pass& p : s.passes) {
      // Lock goes before Packets on purpose. In the stall story the second unlocked reading, which
      // confirms the loss dated 2000, falls in the same pass as the stall at 4200, and the loss is
      // expected first.
      w.Lock(p.ms, p.locked);
      w.Packets(p.ms, p.packets);
      if (p.takenBy != nullptr) w.TakenOver(p.ms, p.takenBy);
    }
    EXPECT_EQ(Told(w), s.events) << s.name;
    EXPECT_EQ(w.stopped(), s.stopped) << s.name;
    EXPECT_EQ(w.takenOver(), s.takenOver) << s.name;
    EXPECT_EQ(w.gap(), !s.events.empty()) << s.name;
  }
}

TEST(StreamWatch, APatOfAnotherTransportStreamIsARetuneToldOnce) {
  tools::capture::StreamWatch w(3000);
  w.TransportStream(10, 2);
  w.TransportStream(100, 3);
  EXPECT_FALSE(w.takenOver()) << "the transponder tuned before, still arriving just after the tune";
  w.TransportStream(1200, 3);
  EXPECT_FALSE(w.takenOver()) << "the same transport stream throughout";
  // 3 is the settled stream by now, so 1 at 1500 ms is the change told. The 2 at 1600 ms adds no
  // second event.
  w.TransportStream(1500, 1);
  w.TransportStream(1600, 2);
  EXPECT_TRUE(w.takenOver());
  ASSERT_EQ(Told(w).size(), 1u);
  EXPECT_EQ(Told(w)[0], "1500 the transponder changed (transport stream 3, now 1): another program retuned the card "
                        "(capture ended)");
}

TEST(StreamWatch, EventsReadAsOneLineEach) {
  tools::capture::StreamWatch w(1000);
  w.Packets(0, true);
  // One unlocked reading is not enough, so the second at 2604 confirms the loss, yet the event
  // keeps the first one's time. Regained at 3600, it lasted 1496 ms, printed as 1.50 s.
  w.Lock(2104, false);
  w.Lock(2604, false);
  w.Lock(3600, true);
  EXPECT_EQ(tools::capture::EventsText(w.events()),
            "stream: at 2.10 s, lock lost\nstream: at 3.60 s, lock regained after 1.50 s\n");
  EXPECT_EQ(tools::capture::EventsText({}), "");
}

}  // namespace
