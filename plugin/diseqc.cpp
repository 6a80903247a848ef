// SendDiseqc: committed-switch commands choose the port the next tune sends; nothing else
// of the message is acted on, and the bus is driven by the tuner library, not here.
#include "plugin/core/diseqc_decode.h"
#include "device_state.h"
#include "operations.h"

namespace trell {

int32_t __stdcall SendDiseqc(const uint8_t* message, uint32_t mode) {
  OutputDebugStringA("SendDiseqc Funkcija");
  if (!deviceState.isOpen.load()) return 1;
  if (mode > 2) return 2;
  if (!message) return 0;
  const uint8_t port = CommittedSwitchPort(message[diseqc_message::kLength], message[diseqc_message::kCommand],
                                           message[diseqc_message::kData]);
  // One byte, no lock: Tune copies whatever it holds when it runs.
  if (port) deviceState.diseqcPort.store(port);
  return 0;
}

}  // namespace trell
