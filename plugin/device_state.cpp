#include "device_state.h"

namespace trell {

DeviceState deviceState;

}  // namespace trell
