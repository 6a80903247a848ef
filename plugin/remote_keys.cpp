#include "remote_keys.h"

#include "core/remote_key_table.h"
#include "device_state.h"

namespace trell {

constexpr DWORD kKeyPauseMs = 100;

void TRELL_CDECL OnRemoteKey(uint32_t group, uint32_t code) {
  const uint32_t command = HostCommandForKey(group, code);
  if (command == 0) return;  // keys without a command cost no pause
  // Sent, not posted: the driver's thread waits while the host handles the command.
  SendMessageA(deviceState.hostWindow.load(), kRemoteKeyMessage, 0, static_cast<LPARAM>(command));
  Sleep(kKeyPauseMs);
}

}  // namespace trell
