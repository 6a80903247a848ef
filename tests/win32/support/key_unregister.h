#pragma once
// The ways a card driver's HalUnregIRkeyCallback may treat a key report in progress, and a
// scope that picks one for the simulated card.
#include <stdint.h>

#include "sim/dlls/card/sim_card.h"

namespace simtest {

struct UnregisterKind {
  const char* name;
  uint32_t kind;
};

constexpr UnregisterKind kUnregisterKinds[] = {
    {"unregister waits dispatching sent messages", SIM_KEY_UNREGISTER_DISPATCHES},
    {"unregister waits plainly", SIM_KEY_UNREGISTER_WAITS},
    {"unregister does not wait", SIM_KEY_UNREGISTER_RETURNS},
};

class KeyUnregister {
 public:
  explicit KeyUnregister(uint32_t kind) { SimCard_SetKeyUnregister(kind); }
  ~KeyUnregister() { SimCard_SetKeyUnregister(SIM_KEY_UNREGISTER_DISPATCHES); }
  KeyUnregister(const KeyUnregister&) = delete;
  KeyUnregister& operator=(const KeyUnregister&) = delete;
};

}  // namespace simtest
