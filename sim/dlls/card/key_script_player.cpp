/*
 * Reads and parses the key script on the thread that registers a callback, then hands it to a
 * thread of its own, so that registration does not wait for the script's pauses. A script with a
 * fault presses nothing.
 */
#include "key_script_player.h"

#include <windows.h>

#include <stdio.h>

#include <string>

#include "common/files.h"
#include "sim/models/satellite/key_script.h"
#include "remote_key_thread.h"

namespace sim::card {
namespace {

// Owns the script it is given and deletes it after the last press.
DWORD WINAPI Play(void* param) {
  const sim::satellite::KeyScript* script = static_cast<const sim::satellite::KeyScript*>(param);
  for (const sim::satellite::KeyPress& p : script->presses) {
    Sleep(p.delayMs);
    // The key goes into the code's second byte: key 0x12 is pressed as 0x1200.
    TheRemoteKeyThread().Press(p.group, static_cast<uint32_t>(p.key) << 8);
  }
  delete script;
  return 0;
}

}  // namespace

void StartKeyScript() {
  static LONG started = 0;
  char path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("TRELL_SIM_KEYS", path, MAX_PATH);
  // The flag is tested last, so a call without a usable path does not use up the one start. A
  // script that fails to load does.
  if (n == 0 || n >= MAX_PATH || InterlockedExchange(&started, 1) != 0) return;
  std::string text;
  if (!common::ReadWholeFile(path, &text)) {
    fprintf(stderr, "simcard: cannot read the key script %s\n", path);
    return;
  }
  sim::satellite::KeyScript* script = new sim::satellite::KeyScript(sim::satellite::ParseKeyScript(text));
  if (script->fault) {
    fprintf(stderr, "simcard: %s line %d: %s: no keys pressed\n", path, script->fault->line, script->fault->text.c_str());
    delete script;
    return;
  }
  HANDLE thread = CreateThread(nullptr, 0, &Play, script, 0, nullptr);
  if (!thread) {
    fprintf(stderr, "simcard: cannot start the key script\n");
    // No thread took the script over, so it is still owned here.
    delete script;
    return;
  }
  CloseHandle(thread);
}

}  // namespace sim::card
