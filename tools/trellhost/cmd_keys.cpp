// keys: each remote-control key's host command as it arrives at our window.
#include "card_session.h"
#include "cli_options.h"
#include "commands.h"
#include "common/program_text.h"
#include "console.h"

namespace trellhost {
namespace {

struct KeysCommand {
  Output out;
  uint64_t count = 0;    // 0: no --count
  uint64_t seconds = 0;  // 0: no --seconds
};

// Ends on Ctrl+C, the count or the time, whichever is seen first; running out of time with no key
// received still returns kExitOk.
int Run(KeysCommand& cmd) {
  const uint64_t count = cmd.count;
  const uint64_t seconds = cmd.seconds;
  CardSession card;
  const int opened = card.Open("keys", cmd.out.take);
  if (opened != kExitOk) return opened;
  if (cmd.out.Says(1)) common::Print(stdout, "keys: waiting for remote-control keys (Ctrl+C to stop)\n");
  fflush(stdout);
  const DWORD start = GetTickCount();
  uint64_t received = 0;
  while (!Interrupted() && (count == 0 || received < count)) {
    // The unsigned 32-bit difference stays right when the tick count wraps, and the longest limit,
    // 86400 s or 86,400,000 ms, is far below the wrap at 4,294,967,296.
    if (seconds != 0 && GetTickCount() - start >= seconds * 1000) break;
    uint32_t command = 0;
    // A wait that brings no command counts nothing and returns to the loop's tests, so Ctrl+C and
    // the time limit are noticed with no key pressed.
    if (!card.host().keys().WaitCommand(100, &command)) continue;
    ++received;
    common::Print(stdout, "key: host command %u\n", command);
    fflush(stdout);
  }
  if (cmd.out.Says(1)) common::Print(stdout, "keys: %llu received\n", static_cast<unsigned long long>(received));
  return Interrupted() ? kExitInterrupted : kExitOk;
}

}  // namespace

void AddKeys(CLI::App& app, int* exitCode) {
  // Static because the callback uses it after this function has returned; exitCode must outlive
  // the parse too.
  static KeysCommand cmd;
  CLI::App* sub = app.add_subcommand("keys", "print the host command of each remote-control key");
  sub->footer(
      "Opens the card and prints the host command of every key until Ctrl+C, N keys or S seconds.\n\n" +
      ExitCodesText("keys"));
  AddOutputOptions(sub, &cmd.out, false);
  sub->add_option("--count", cmd.count, "stop after N keys")->type_name("N")->transform(NumberIn(1, 1000000));
  sub->add_option("--seconds", cmd.seconds, "stop after S seconds")->type_name("S")->transform(NumberIn(1, 86400, "s"));
  sub->callback([exitCode] { *exitCode = Run(cmd); });
}

}  // namespace trellhost
