#pragma once
// The finder's tone: the console's beep at the pitch of the latest reading, sounded on a thread
// of its own, since Beep returns only when its beep is over and the readings go on meanwhile.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace trellhost {

class Tone {
 public:
  Tone();
  // Ends the tone within one beep: the thread never waits for the one that stops it.
  ~Tone();
  Tone(const Tone&) = delete;
  Tone& operator=(const Tone&) = delete;

  // The pitch from the next beep on; 0 is silence.
  void Follow(unsigned hz);

 private:
  void Sound();

  std::mutex lock_;
  std::condition_variable wake_;
  unsigned hz_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace trellhost
