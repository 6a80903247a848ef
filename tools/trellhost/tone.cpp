#include "tone.h"

#include <windows.h>

#include <chrono>

namespace trellhost {
namespace {

// Short beeps back to back: a change of pitch is heard within one.
constexpr std::chrono::milliseconds kBeep{120};

}  // namespace

Tone::Tone() : thread_(&Tone::Sound, this) {}

Tone::~Tone() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void Tone::Follow(unsigned hz) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    hz_ = hz;
  }
  wake_.notify_one();
}

void Tone::Sound() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stop_) {
    if (hz_ == 0) {
      wake_.wait(hold, [this] { return stop_ || hz_ != 0; });
      continue;
    }
    const unsigned hz = hz_;
    const auto until = std::chrono::steady_clock::now() + kBeep;
    hold.unlock();
    Beep(hz, static_cast<DWORD>(kBeep.count()));
    hold.lock();
    // A Beep that returns at once (no sound device; Wine rings the terminal's bell) still
    // keeps the beat, not a loop of bells.
    wake_.wait_until(hold, until, [this] { return stop_; });
  }
}

}  // namespace trellhost
