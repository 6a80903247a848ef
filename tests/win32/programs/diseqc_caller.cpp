// Calls SendDiseqc through the operation table, closed and open, and says what it does on the
// debugger output, so that a debugger can place the plug-in's own debug text between its
// lines. Each line starts with "caller: ".
#include <windows.h>

#include <stdio.h>

#include "tests/win32/support/host_view.h"
#include "tests/win32/support/sim_drivers.h"

namespace {

void Say(const char* text) {
  char line[96];
  snprintf(line, sizeof line, "caller: %s", text);
  OutputDebugStringA(line);
}

void Send(const char* what, uint8_t* message, uint32_t mode) {
  Say(what);
  char result[32];
  snprintf(result, sizeof result, "result %ld", static_cast<long>(host::ThePlugin().ops.SendDiseqc(message, mode)));
  Say(result);
}

}  // namespace

int main() {
  simtest::SimDrivers drivers;
  const host::Operations& ops = host::ThePlugin().ops;
  uint8_t port2[9] = {0, 0, 0, 0, 4, 0xE0, 0x10, 0x38, 0xF4};
  uint8_t ignored[9] = {0, 0, 0, 0, 3, 0xE0, 0x10, 0x38, 0xF4};

  Send("closed, port 2", port2, 0);
  Send("closed, null", nullptr, 0);
  Send("closed, mode 3", port2, 3);
  if (ops.OpenDevice(0, nullptr) != 0) return 1;
  Send("open, port 2", port2, 0);
  Send("open, length 3", ignored, 1);
  Send("open, null", nullptr, 2);
  Send("open, mode 3", port2, 3);
  Send("open, mode 0xFFFFFFFF", nullptr, 0xFFFFFFFF);
  ops.CloseDevice();
  Say("end");
  return 0;
}
