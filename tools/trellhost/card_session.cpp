/*
 * Claims the card, loads the plug-in and tunes, timing the wait for the lock. Open must have
 * returned kExitOk before Tune is called, since Tune works through the plug-in that Open loaded. A
 * tune reports its outcome in a TuneOutcome and prints nothing; Open prints its own refusals.
 */
#include "card_session.h"

#include "common/program_text.h"
#include "console.h"

namespace trellhost {
namespace {

constexpr DWORD kLockPollMs = 50;

}  // namespace

// Only the difference of two readings means anything: at 10,000,000 counts a second, 25,000,000
// counts are 2500 ms.
double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

std::string UtcTimeStamp() {
  SYSTEMTIME t;
  GetSystemTime(&t);
  char text[40];
  snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
           t.wSecond, t.wMilliseconds);
  return text;
}

int CardSession::Open(const char* command, bool take) {
  CatchInterrupt();
  if (!claim_.Claim(std::string("trellhost ") + command, take)) {
    // An error text means the claim itself failed; without one the card is held by another
    // program, which has its own exit code.
    if (!claim_.error().empty()) {
      common::Print(stderr, "trellhost: %s\n", claim_.error().c_str());
      return kExitDevice;
    }
    common::Print(stderr,
                  "trellhost: the card is in use by %s: nothing done; --take takes it over (what that program "
                  "does with the card then stops)\n",
                  tools::card_use::HolderText(claim_.holder()).c_str());
    return kExitInUse;
  }
  // The claim succeeded, so a holder named here is the one it was taken from.
  if (!claim_.holder().what.empty()) {
    common::Print(stderr, "trellhost: taking the card over from %s\n", tools::card_use::HolderText(claim_.holder()).c_str());
  }
  if (!host_.Load() || !host_.Open()) {
    common::Print(stderr, "trellhost: %s\n", host_.error().c_str());
    return kExitDevice;
  }
  return kExitOk;
}

TuneOutcome CardSession::Tune(const Tuning& tuning) {
  TuneOutcome o;
  const tools::tuning::TuneChoice& c = tuning.choice;
  // Port 0 means no switch: no message goes out and the DiSEqC fields keep their defaults.
  if (c.port != 0) {
    uint8_t message[tools::tuning::kDiseqcMessageSize];
    tools::tuning::BuildCommittedSwitch(c, message);
    o.diseqcSent = true;
    o.diseqcData = message[8];
    o.diseqcStatus = host_.ops().SendDiseqc(message, 0);
  }
  uint8_t request[tools::tuning::kTuneRequestSize];
  tools::tuning::BuildTuneRequest(c, request);
  // Taken before the plug-in's Tune, so both the timeout and lockMs include the time that call
  // takes. With a timeout of 0 the loop below never runs and Tune's answer stands.
  const double start = NowMs();
  o.locked = host_.ops().Tune(request, 0) == 0;
  o.lockedAtAnswer = o.locked;
  // The plug-in answers after its fixed pause; a slower lock shows in the signal later.
  while (!o.locked && !Interrupted() && NowMs() - start < tuning.lockTimeoutMs) {
    Sleep(kLockPollMs);
    o.locked = host_.ReadSignal().locked;
  }
  o.lockMs = static_cast<uint32_t>(NowMs() - start);
  o.interrupted = Interrupted();
  o.signal = host_.ReadSignal();
  return o;
}

}  // namespace trellhost
