#include "inert_pin.h"

namespace simfilters {

const InterfaceTable<InertPin> InertPin::kInterfaces = OneInterface<InertPin, IPin, IID_IPin>::kTable;

}  // namespace simfilters
